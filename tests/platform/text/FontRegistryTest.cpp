/*
 * Registers font files and font bytes at run time and checks the effect by comparing rendered
 * text. The registry is a single object for the whole process and these tests never take a family
 * out again, so what one test registers is still there for the next. For that reason the tests
 * that need an unknown family make one under a name of their own, by patching a copy of DejaVu
 * Serif. Tests that need a DejaVu font skip themselves where it is not installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TextTestSupport.h"
#include "platform/display/FontRegistry.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempDir.h"

namespace platform::testing {
namespace {

const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Registered files must outlive every later layout of the process.
const TempDir& fontFolder() {
    static TempDir folder;
    return folder;
}

void replaceAll(std::string& data, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would never
    // end.
    for (std::size_t at = data.find(from); at != std::string::npos; at = data.find(from, at + to.size()))
        data.replace(at, from.size(), to);
}

// Puts a zero byte before each character, so "De" becomes 00 44 00 65. This is right for ASCII
// only.
std::string utf16be(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += '\0';
        out += c;
    }
    return out;
}

// DejaVu Serif under a family name no installed font has (the name table's strings are
// replaced in place, same length).
std::string renamedSerif(const std::string& family) {
    // The family must have exactly 12 characters like "DejaVu Serif", because the font file stores
    // offsets and lengths that a longer or shorter name would make wrong. Both spellings are
    // replaced since a name table can hold one-byte and UTF-16 strings side by side.
    std::string data = readFile(kDejaVuSerif);
    replaceAll(data, "DejaVu Serif", family);
    replaceAll(data, utf16be("DejaVu Serif"), utf16be(family));
    std::string path = fontFolder().file(family + ".ttf").string();
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(path, std::ios::binary) << data;
    return path;
}

// Text, size and box are the same on each call, so with equal embed flags two differing images
// mean two different fonts.
std::shared_ptr<PixelBuffer> sample(const char* font, bool embed) {
    TextField field;
    field.setWidth(200);
    field.setHeight(40);
    TextFormat format;
    format.font = font;
    format.size = 24;
    field.setDefaultTextFormat(format);
    field.setEmbedFonts(embed);
    field.setText("Registered");
    return renderField(field);
}

TEST(FontRegistryTest, RegisteringAFontFileReportsItsFamilyAndSetsTheFlag) {
    if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << "no DejaVu Sans";
    std::string copy = fontFolder().file("copy.ttf").string();
    std::filesystem::copy_file(kDejaVuSans, copy, std::filesystem::copy_options::overwrite_existing);

    auto families = FontRegistry::get().registerFile(copy);
    EXPECT_EQ(families, std::vector<std::string>{"DejaVu Sans"});
    EXPECT_TRUE(FontRegistry::get().ready());
    EXPECT_TRUE(FontRegistry::get().hasFamily("DejaVu Sans"));
    // Family names are matched without regard to case.
    EXPECT_TRUE(FontRegistry::get().hasFamily("dejavu sans"));
}

TEST(FontRegistryTest, TextUsesAFamilyRegisteredAtRunTime) {
    if (!std::filesystem::exists(kDejaVuSerif)) GTEST_SKIP() << "no DejaVu Serif";
    const char* family = "Vemo Serifed";  // as long as "DejaVu Serif"
    // This image has to be taken before the registration below, while the family still falls back
    // to the sans-serif font.
    auto before = sample(family, true);
    EXPECT_TRUE(sameImage(*before, *sample("sans-serif", true)));  // unknown: the fallback

    // A layout made before the registration is made again afterwards.
    TextField kept;
    kept.setWidth(200);
    kept.setHeight(40);
    TextFormat format;
    format.font = family;
    format.size = 24;
    kept.setDefaultTextFormat(format);
    kept.setEmbedFonts(true);
    kept.setText("Registered");
    // Asking for the width forces a layout with the fallback font. The field is not changed after
    // this, so a new width later can only come from the registration.
    double widthBefore = kept.textWidth();

    auto families = FontRegistry::get().registerFile(renamedSerif(family));
    ASSERT_EQ(families, std::vector<std::string>{family});
    auto after = sample(family, true);
    EXPECT_FALSE(sameImage(*after, *before));
    // Only the name was patched and the glyphs are those of DejaVu Serif, so both must give the
    // same picture.
    EXPECT_TRUE(sameImage(*after, *sample("DejaVu Serif", true)));
    EXPECT_NE(kept.textWidth(), widthBefore);
    EXPECT_TRUE(sameImage(*renderField(kept), *after));
}

TEST(FontRegistryTest, FontDataIsRegisteredThroughAPrivateFile) {
    if (!std::filesystem::exists(kDejaVuSerif)) GTEST_SKIP() << "no DejaVu Serif";
    std::string data = readFile(renamedSerif("Vemo Bytesed"));
    auto families = FontRegistry::get().registerData(std::vector<std::uint8_t>(data.begin(), data.end()));
    EXPECT_EQ(families, std::vector<std::string>{"Vemo Bytesed"});
    EXPECT_TRUE(sameImage(*sample("Vemo Bytesed", true), *sample("DejaVu Serif", true)));
}

TEST(FontRegistryTest, AFileWithoutFontsIsRefusedWithALogLine) {
    LogCapture log;
    std::string path = fontFolder().file("not-a-font.ttf").string();
    std::ofstream(path) << "plain text, no font";
    // Earlier tests may already have registered fonts, so the state is compared with what it was
    // here and not with an empty registry.
    bool readyBefore = FontRegistry::get().ready();
    std::size_t familiesBefore = FontRegistry::get().families().size();

    EXPECT_TRUE(FontRegistry::get().registerFile(path).empty());
    EXPECT_TRUE(FontRegistry::get().registerFile(fontFolder().file("missing.ttf").string()).empty());
    EXPECT_TRUE(FontRegistry::get().registerData({}).empty());
    EXPECT_EQ(FontRegistry::get().ready(), readyBefore);
    EXPECT_EQ(FontRegistry::get().families().size(), familiesBefore);
    EXPECT_TRUE(log.contains("[FontRegistry]"));
}

}  // namespace
}  // namespace platform::testing
