#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScreenDemo.h"

namespace platform {
class Timer;
}
namespace halvern::bitmapui {
class HxBitmapNumber;
class HxCharacter;
class HxImageBox;
}  // namespace halvern::bitmapui
namespace media_tools {

class PictureServer;

// Drives the media screen once built: pictures from the local server into the image boxes
// (one asks for a picture the server does not have), the score counting up in steps and
// the character turning through the eight directions.
class MediaDemo : public ScreenDemo {
public:
    static const std::vector<std::string>& fields();

    MediaDemo(const hx_layout::LayoutHost& host, const PictureServer& server);
    ~MediaDemo() override;
    void start() override;
    // Every image box has had its answer.
    bool ready() const override;

private:
    std::vector<std::shared_ptr<halvern::bitmapui::HxImageBox>> photos_;
    std::shared_ptr<halvern::bitmapui::HxBitmapNumber> score_;
    std::shared_ptr<halvern::bitmapui::HxCharacter> walker_;
    const PictureServer& server_;
    std::unique_ptr<platform::Timer> scoreTimer_;
    std::unique_ptr<platform::Timer> turnTimer_;
    int points_ = 0;
    std::size_t facing_ = 0;
};

}  // namespace media_tools
