/*
 * Draws one reusable hover tip. init() puts it into a container, each setTipMsg() resizes,
 * redraws, places and shows it, and closeTip() only hides it, so the same object serves the next
 * tip.
 */
#include "apps/demo_client/ToolTip.h"

#include <algorithm>

#include "toolkit/bitmapui/HxText.h"

namespace demo_client {
namespace {

constexpr double kPadding = 8;
constexpr double kOffsetX = 14;  // beside the pointer, not under it
constexpr double kOffsetY = 22;

}  // namespace

ToolTip::ToolTip(double screenWidth, double screenHeight)
    : screenWidth_(screenWidth),
      screenHeight_(screenHeight),
      text_(std::make_shared<halvern::bitmapui::HxText>("", 0x1B2A3A, -1, -1, 16)) {
    setName("toolTip");
    text_->setName("tipText");
    text_->setX(kPadding);
    text_->setY(kPadding / 2);
    addChild(text_);
    // The tip must not take the mouse from the button beneath it.
    setMouseEnabled(false);
    setMouseChildren(false);
    setVisible(false);
}

ToolTip::~ToolTip() = default;

void ToolTip::init(const std::shared_ptr<platform::DisplayContainer>& container) {
    // shared_from_this() needs the tip to be owned by a shared_ptr already.
    if (container) container->addChild(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()));
}

void ToolTip::setTipMsg(const std::string& title, const std::string& text, std::uint32_t) {
    text_->setText(title.empty() ? text : title + "\n" + text);
    // A text 100 wide gives a box of 100 + 16 + 4 = 120.
    const double width = text_->textWidth() + 2 * kPadding + 4;
    const double height = text_->textHeight() + kPadding + 4;
    text_->setWidth(width - kPadding);
    text_->setHeight(height);
    graphics().clear();
    graphics().lineStyle(1, 0x8A9BB0);
    graphics().beginFill(0xFFFBE6, 0.96);
    graphics().drawRoundRect(0, 0, width, height, 8, 8);
    graphics().endFill();
    // Above whatever was added since, and inside the screen.
    if (auto* holder = parent()) holder->setChildIndex(*this, static_cast<int>(holder->numChildren()) - 1);
    const platform::Point pointer = parent() ? parent()->mousePosition() : platform::Point{};
    // On a screen 1024 wide, a 200 wide tip with the pointer at 900 goes to 824, not 914. The
    // inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a tip
    // wider than the screen starts at 0.
    setX(std::clamp(pointer.x + kOffsetX, 0.0, std::max(0.0, screenWidth_ - width)));
    setY(std::clamp(pointer.y + kOffsetY, 0.0, std::max(0.0, screenHeight_ - height)));
    setVisible(true);
}

void ToolTip::closeTip() { setVisible(false); }

// The field keeps its last text while hidden, hence the check.
std::string ToolTip::shownText() const { return visible() ? text_->text() : std::string(); }

}  // namespace demo_client
