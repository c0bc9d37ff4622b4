/*
 * Makes font files usable by text and remembers their family names. A file is first scanned for
 * families, then added to fontconfig, and then the text font map is reloaded; only after that are
 * the names recorded and the registry marked ready. Font bytes take the same path once they are
 * written to a numbered file in a temporary folder, which the destructor deletes.
 */
#include "platform/display/FontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/display/TextFontMap.h"

namespace platform {
namespace {

// The primary family name of each face in the file; empty when it holds no font.
std::vector<std::string> familiesIn(const std::string& path) {
    std::vector<std::string> found;
    FcFontSet* faces = FcFontSetCreate();
    // The index -1 asks for every face in the file, so a collection yields all its families.
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), -1, nullptr, nullptr, faces);
    for (int i = 0; i < faces->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(faces->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        // Copied because the string belongs to the pattern, which goes away with the font set.
        // Regular and bold faces of one family give one name.
        std::string name(reinterpret_cast<const char*>(family));
        if (std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
    }
    FcFontSetDestroy(faces);
    return found;
}

std::string makePrivateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vemo-fonts-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern then holds the real path. Empty
    // means failure.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

FontRegistry& FontRegistry::get() {
    static FontRegistry registry;
    return registry;
}

FontRegistry::~FontRegistry() {
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    if (!dataFolder_.empty()) std::filesystem::remove_all(dataFolder_, ignored);
}

std::vector<std::string> FontRegistry::registerFile(const std::string& path) {
    std::vector<std::string> found = familiesIn(path);
    if (found.empty()) {
        trace("[FontRegistry] no font in " + path);
        return {};
    }
    // Pango must see the font map it was made with change, so the map is made anew.
    TextFontMap& fonts = TextFontMap::get();
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()))) {
        trace("[FontRegistry] fontconfig refused " + path);
        return {};
    }
    fonts.reload();
    for (const std::string& family : found) {
        // A family known in another letter case is not listed twice, though it is still returned
        // to the caller.
        if (!hasFamily(family)) families_.push_back(family);
    }
    ready_ = true;
    return found;
}

std::vector<std::string> FontRegistry::registerData(const std::vector<std::uint8_t>& bytes) {
    if (dataFolder_.empty()) dataFolder_ = makePrivateFolder();
    if (dataFolder_.empty()) {
        trace("[FontRegistry] no folder for font data");
        return {};
    }
    // The counter gives each call its own file name, so files registered earlier are not
    // overwritten.
    std::string path = dataFolder_ + "/font" + std::to_string(dataFiles_++) + ".ttf";
    {
        // The inner block closes the stream, which flushes it, before registerFile reads the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            trace("[FontRegistry] font data could not be written to " + path);
            return {};
        }
    }
    return registerFile(path);
}

bool FontRegistry::hasFamily(std::string_view family) const {
    return std::any_of(families_.begin(), families_.end(), [&](const std::string& f) {
        // Equal sizes are required first, because std::equal is given no end for the second range.
        return f.size() == family.size() &&
               std::equal(f.begin(), f.end(), family.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

}  // namespace platform
