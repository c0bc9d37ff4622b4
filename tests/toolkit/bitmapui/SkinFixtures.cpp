/*
 * Gives the skin tests pictures in which a pixel's colour tells its own coordinates, so a rendered
 * pixel shows which source pixel it came from. The two axis functions compute the expected source
 * coordinate for tiled and mirrored layouts, and showsPattern applies one such mapping to each
 * axis of a buffer that rendered has drawn. The SkinTest methods bring the same pictures to the
 * components, either as entries of an atlas or as PNG files for the loader.
 */
#include "SkinFixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/display/DisplayObject.h"
#include "platform/display/Renderer.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/manager/UiResource.h"

namespace halvern::bitmapui::testing {

std::uint32_t patternAt(int x, int y) {
    // For example, 5,3 gives 0xFF050340. No pattern pixel is 0, so 0 always means that nothing was
    // drawn. At x = 256 the red byte would be 0 again and look like x = 0.
    return 0xFF000000u | (std::uint32_t(x) << 16) | (std::uint32_t(y) << 8) | 0x40u;
}

std::shared_ptr<platform::PixelBuffer> patterned(int w, int h) {
    auto image = std::make_shared<platform::PixelBuffer>(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->setPixel32(x, y, patternAt(x, y));
    return image;
}

int tiledSource(int t, int lead, int middle, int trail, int target) {
    if (t < lead) return t;
    // With spans of 10, 10 and 10 and a target of 60, t = 52 gives 52 - 50 + 20 = 22 and t = 33
    // gives 10 + 23 % 10 = 13. The middle may be 0 only if no coordinate falls between the two
    // ends.
    if (t >= target - trail) return t - (target - trail) + lead + middle;
    return lead + (t - lead) % middle;
}

int mirroredSource(int t, int lead, int middle, int target) {
    if (t < lead) return t;
    // With a lead of 7 and a target of 100, t = 95 gives 99 - 95 = 4 and the last pixel gives 0.
    if (t >= target - lead) return target - 1 - t;
    return lead + (t - lead) % middle;
}

::testing::AssertionResult showsPattern(const platform::PixelBuffer& shown, const std::function<int(int)>& mapX,
                                        const std::function<int(int)>& mapY) {
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const std::uint32_t want = patternAt(mapX(x), mapY(y)), got = shown.getPixel32(x, y);
            if (got != want)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << got
                                                     << ", wanted source " << std::dec << mapX(x) << "," << mapY(y);
        }
    return ::testing::AssertionSuccess();
}

std::shared_ptr<platform::PixelBuffer> rendered(const platform::DisplayObject& object, int w, int h) {
    // The buffer starts fully transparent, so pixels the object leaves out read as 0.
    auto target = std::make_shared<platform::PixelBuffer>(w, h, true, 0);
    platform::Renderer().render(object, *target);
    return target;
}

void SkinTest::SetUp() {
    ToolkitTest::SetUp();
    manager::UiResource::me().ready(platform::Value());
}

void SkinTest::addAtlas(const std::string& nameString, const std::vector<Picture>& pictures) {
    // Starting from 1 keeps the atlas a valid 1 x 1 image even for an empty list. Pictures of 50 x
    // 20 and 12 x 40 give an atlas of 50 x 60 with entries at y = 0 and y = 20.
    int width = 1, height = 0;
    for (const auto& p : pictures) {
        width = std::max(width, p.image->width());
        height += p.image->height();
    }
    auto atlas = std::make_shared<platform::PixelBuffer>(width, std::max(height, 1), true, 0);
    // The values are put into the XML unescaped, so names and paths must be free of quotes and
    // markup.
    std::string conf = "<data nameString='" + nameString + "' subUIResource=''>";
    int y = 0;
    for (const auto& p : pictures) {
        atlas->copyPixels(*p.image, p.image->rect(), {0, double(y)});
        conf += "<res path='" + p.path + "' name='" + p.path + "' type='1' posx='0' posy='" + std::to_string(y) +
                "' w='" + std::to_string(p.image->width()) + "' h='" + std::to_string(p.image->height()) +
                "' cutx1='" + std::to_string(p.cuts[0]) + "' cuty1='" + std::to_string(p.cuts[1]) + "' cutx2='" +
                std::to_string(p.cuts[2]) + "' cuty2='" + std::to_string(p.cuts[3]) + "'/>";
        y += p.image->height();
    }
    conf += "</data>";
    manager::UiResource::me().conf(conf);
    manager::UiResource::me().bitmapdata(atlas);
}

void SkinTest::writePng(const std::string& relative, const platform::PixelBuffer& image) const {
    const platform::Bytes png = platform::ImageCodec::encodePng(image);
    const auto path = appDir_->file(relative);
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a test starts loading it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace halvern::bitmapui::testing
