/*
 * Draws the stage into an image, picks a file number, and leaves encoding and saving to the
 * worker. Both success and failure reach the program as status reports through the host. Numbers
 * come from the files on disk together with those already handed out, because a posted shot may
 * not be on disk yet.
 */
#include "extensions/zdev_desktop/ScreenshotWriter.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "extensions/zdev_desktop/StatusCodes.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/host/ExtensionHost.h"
#include "platform/io/Directory.h"
#include "platform/io/StandardFolders.h"

namespace extensions::zdev {
namespace {

constexpr std::string_view kFolder = "screenshots";
constexpr std::string_view kPrefix = "screenshot-";
constexpr std::string_view kSuffix = ".png";
constexpr char kFunction[] = "Star_ScreenShotStar";
// Larger numbers are not taken for ours, so counting on from them cannot overflow.
constexpr int kLargestNumber = 999'999'999;

// n of "screenshot-<n>.png", or 0 for any other name.
int numberOf(std::string_view name) {
    // The prefix ends in "-" and the suffix starts with ".", so the two cannot overlap and the
    // length below cannot wrap around.
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return 0;
    auto digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    int number = 0;
    // The digits must fill the whole middle part: "screenshot-12a.png" stops at the "a" and gives
    // 0, as does "screenshot-.png", where there is nothing to read.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0 ||
        number > kLargestNumber)
        return 0;
    return number;
}

int highestNumberIn(const std::filesystem::path& folder) {
    int highest = 0;
    // With the error code no exception is thrown: a folder that does not exist yet skips the loop
    // and gives 0.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        highest = std::max(highest, numberOf(it->path().filename().string()));
    return highest;
}

std::string fileName(int number) {
    return std::string(kFolder) + "/" + std::string(kPrefix) + std::to_string(number) +
           std::string(kSuffix);
}

}  // namespace

void ScreenshotWriter::capture() {
    platform::Stage* stage = platform::Stage::current();
    if (!stage) {
        host_.reportStatus(status::kOther, std::string(kFunction) + ": there is no stage to capture");
        return;
    }
    std::shared_ptr<platform::PixelBuffer> image = platform::Renderer().renderStage(*stage);
    const platform::Directory documents = platform::StandardFolders::documentsDirectory();
    const std::string name = fileName(nextNumber(documents));
    // The image pointer, directory and name are captured by value, since capture() returns before
    // the task is done.
    worker_.post([this, image, documents, name] {
        try {
            documents.writeFile(name, platform::ImageCodec::encodePng(*image));
            host_.reportStatus(status::kScreenshotUrl, documents.resolve(name).string());
        } catch (const std::exception& e) {
            host_.reportStatus(status::kOther,
                               std::string(kFunction) + ": the screenshot could not be saved: " + e.what());
        }
    });
}

int ScreenshotWriter::nextNumber(const platform::Directory& documents) {
    // A folder seen for the first time starts at 0, so its first shot is 1 if it is empty. With 3
    // handed out and 5 on disk, the next is 6; with 7 handed out and 5 on disk, it is 8.
    int& last = lastNumbers_[documents.path()];
    last = std::max(last, highestNumberIn(documents.resolve(kFolder))) + 1;
    return last;
}

}  // namespace extensions::zdev
