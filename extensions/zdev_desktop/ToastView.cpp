#include "extensions/zdev_desktop/ToastView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/display/DrawingContainer.h"
#include "platform/display/TextField.h"

namespace extensions::zdev {
namespace {

constexpr std::uint32_t kBoxColor = 0x202020;
constexpr double kBoxAlpha = 0.8;
constexpr std::uint32_t kTextColor = 0xFFFFFF;
// Sizes in parts of the stage height (an 800 pixel stage: 24 px text, 24 px side padding).
constexpr double kFontSize = 0.03;
constexpr double kMaxWidth = 0.8;  // of the stage width
// The font the system's own texts name; the runtime maps it to the installed CJK font, so
// Chinese messages show as text rather than boxes.
constexpr char kFont[] = "微软雅黑";

// One line as wide as the message, or wrapped lines when the message is wider than allowed.
std::shared_ptr<platform::TextField> makeText(const std::string& message, double fontSize, double maxWidth) {
    auto text = std::make_shared<platform::TextField>();
    text->setName("message");
    platform::TextFormat format;
    format.font = kFont;
    format.size = fontSize;
    format.color = kTextColor;
    format.align = platform::TextAlign::Center;
    text->setDefaultTextFormat(format);
    text->setSelectable(false);
    text->setMouseEnabled(false);
    text->setFit(platform::TextFit::Left);
    text->setText(message);
    if (text->width() > maxWidth) {
        text->setWordWrap(true);
        text->setWidth(maxWidth);
    }
    return text;
}

}  // namespace

std::shared_ptr<platform::DrawingContainer> ToastView::make(const std::string& message, int stageWidth,
                                                  int stageHeight) {
    const double fontSize = std::max(10.0, std::round(stageHeight * kFontSize));
    const double padX = fontSize;
    const double padY = std::round(fontSize * 0.5);
    auto text = makeText(message, fontSize, std::max(fontSize, stageWidth * kMaxWidth - 2 * padX));
    const double width = std::ceil(text->width() + 2 * padX);
    const double height = std::ceil(text->height() + 2 * padY);

    auto view = std::make_shared<platform::DrawingContainer>();
    view->setName("toast");
    auto& g = view->graphics();
    g.beginFill(kBoxColor, kBoxAlpha);
    g.drawRoundRect(0, 0, width, height, std::min(height, 2 * fontSize));
    g.endFill();
    text->setX(std::round((width - text->width()) / 2));
    text->setY(padY);
    view->addChild(text);
    return view;
}

}  // namespace extensions::zdev
