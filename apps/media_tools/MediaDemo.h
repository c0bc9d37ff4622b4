#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScreenDemo.h"

namespace halvern::bitmapui {
class HxBitmapNumber;
class HxCharacter;
class HxImageBox;
}  // namespace halvern::bitmapui
namespace media_tools {

class CharacterTurner;
class PictureServer;
class ScoreCounter;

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
    std::unique_ptr<ScoreCounter> scoreCounter_;
    std::unique_ptr<CharacterTurner> turner_;
};

}  // namespace media_tools
