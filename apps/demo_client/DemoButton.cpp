/*
 * Draws a rounded rectangle, lays a text field over it and binds the click to the caller's action.
 */
#include "apps/demo_client/DemoButton.h"

#include "platform/core/MemberTable.h"
#include "platform/display/TextField.h"

namespace demo_client {

constexpr double kWidth = 220;
constexpr double kHeight = 64;

DemoButton::DemoButton(const std::string& label, std::uint32_t colour, std::function<void()> action)
    : label_(std::make_shared<platform::TextField>()) {
    graphics().beginFill(colour);
    graphics().drawRoundRect(0, 0, kWidth, kHeight, 18, 18);
    graphics().endFill();
    platform::TextFormat format;
    format.font = "微软雅黑";
    format.size = 28;
    format.color = 0xFFFFFF;
    format.align = platform::TextAlign::Center;
    label_->setDefaultTextFormat(format);
    label_->setSelectable(false);
    label_->setWidth(kWidth);
    label_->setHeight(44);
    // The label spans 12 to 56 of the button's height of 64.
    label_->setY(12);
    label_->setText(label);
    addChild(label_);
    setName(label);
    setButtonMode(true);
    // Without this the label on top would become the mouse target instead of the button.
    setMouseChildren(false);
    // The listener owns the action, which must not be empty: calling an empty std::function
    // throws. Whatever the action captures has to stay valid as long as the button can be clicked.
    addEventListener("click", [action = std::move(action)](platform::Event&) { action(); });
}

const platform::MemberTable& DemoButton::classMembers() {
    static const auto table = platform::MemberTableOf<DemoButton>("DemoButton", &Sprite::classMembers());
    return table;
}

}  // namespace demo_client
