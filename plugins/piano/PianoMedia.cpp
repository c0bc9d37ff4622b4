/*
 * Resolves the piano's pictures and sounds to paths under one folder shared by the whole process,
 * settled at first use or by setFolder(). Pictures go through a cache keyed by full path, so a
 * change of folder leads to new entries while the old ones stay.
 */
#include "plugins/piano/PianoMedia.h"

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "platform/core/Log.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"

namespace plugins::piano {
namespace {

std::optional<std::filesystem::path>& chosenFolder() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

std::filesystem::path besideThisModule() {
    Dl_info info{};
    // dladdr finds the module that contains this function's own address; if it fails, the folder
    // is relative to the working directory.
    if (dladdr(reinterpret_cast<void*>(&besideThisModule), &info) == 0 || !info.dli_fname) return "Piano";
    return std::filesystem::path(info.dli_fname).parent_path() / "Piano";
}

}  // namespace

std::filesystem::path PianoMedia::folder() {
    if (!chosenFolder()) chosenFolder() = besideThisModule();
    return *chosenFolder();
}

void PianoMedia::setFolder(std::filesystem::path folder) { chosenFolder() = std::move(folder); }

bool PianoMedia::available() {
    // With an error code, a path that cannot be examined counts as no folder instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(folder(), error);
}

std::shared_ptr<platform::PixelBuffer> PianoMedia::picture(const std::string& name) {
    static std::map<std::string, std::shared_ptr<platform::PixelBuffer>> decoded;
    const std::filesystem::path path = folder() / (name + ".png");
    const std::string key = path.string();
    if (auto found = decoded.find(key); found != decoded.end()) return found->second;
    // Leaves before anything is cached, so the same name can still load once the folder exists.
    if (!available()) return nullptr;
    std::ifstream in(path, std::ios::binary);
    const platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and leave the stream's flags alone, so `in` still
    // tells whether the file opened.
    std::shared_ptr<platform::PixelBuffer> image = in ? platform::ImageCodec::decode(bytes) : nullptr;
    if (!image) platform::trace("[PianoPlugin] the picture " + path.string() + " cannot be read");
    // A null is cached too: a picture that failed is neither read nor logged again.
    decoded[key] = image;
    return image;
}

std::string PianoMedia::musicAddress(int keyNumber) {
    return (folder() / "music" / (std::to_string(keyNumber) + ".MP3")).string();
}

}  // namespace plugins::piano
