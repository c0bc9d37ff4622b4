#pragma once

#include <memory>
#include <string>

#include "platform/display/DrawingContainer.h"
#include "toolkit/ui/ITipDisplayer.h"

namespace halvern::bitmapui {
class HxText;
}

namespace demo_client {

// The hover tips of the screen's buttons: a small box beside the pointer, above everything
// else, kept inside the screen.
class ToolTip : public platform::DrawingContainer, public halvern::ui::ITipDisplayer {
public:
    ToolTip(double screenWidth, double screenHeight);
    ~ToolTip() override;

    void init(const std::shared_ptr<platform::DisplayContainer>& container) override;
    void setTipMsg(const std::string& title, const std::string& text, std::uint32_t extra = 130) override;
    void closeTip() override;

    std::string shownText() const;

private:
    double screenWidth_;
    double screenHeight_;
    std::shared_ptr<halvern::bitmapui::HxText> text_;
};

}  // namespace demo_client
