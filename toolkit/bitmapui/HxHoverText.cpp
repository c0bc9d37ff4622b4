/*
 * Draws a highlight rectangle for a text row and keeps an optional icon centred in its left
 * padding. Nothing is painted until setHover() stores a colour and alpha and enables the
 * highlight; hover() and unhover() then repaint the same rectangle through fillHoverRect(), with
 * the stored alpha or with none. A change of padding recentres the icon across, a change of size
 * recentres it down.
 */
#include "toolkit/bitmapui/HxHoverText.h"

#include "platform/display/Bitmap.h"
#include "platform/display/TextField.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/StyleSettings.h"

namespace halvern::bitmapui {

HxHoverText::HxHoverText(const std::string& text, std::int32_t fontcolor, std::int32_t bgcolor, std::int32_t border,
                         std::uint32_t size)
    : HxText(text, fontcolor, bgcolor, border, size) {}

HxHoverText::~HxHoverText() = default;

const ComponentSchema& HxHoverText::classSchema() {
    using T = HxHoverText;
    static const auto schema =
        // No element of its own: saved as a plain text element (a list builds its rows itself).
        ComponentSchemaOf<HxHoverText>("HxHoverText", &HxText::classSchema())
            .getter("isHover", &T::isHover)
            .method("unhover", &T::unhover);
    return schema;
}

void HxHoverText::setHover(std::uint32_t color, double alpha) {
    // Set before unhover(), which returns at once while highlighting is off and so would not paint
    // the transparent rectangle.
    hoverEnabled_ = true;
    hoverColor_ = color;
    hoverAlpha_ = alpha;
    unhover();
}

void HxHoverText::hover(std::int64_t color) {
    if (!hoverEnabled_) return;
    // The 64-bit parameter leaves -1 free to mean the stored colour, beside every 32-bit colour.
    fillHoverRect(color == -1 ? hoverColor_ : static_cast<std::uint32_t>(color), hoverAlpha_);
    hovered_ = true;
}

// The transparent fill keeps the whole row hit-testable.
void HxHoverText::unhover() {
    if (!hoverEnabled_) return;
    fillHoverRect(hoverColor_, 0);
    hovered_ = false;
}

void HxHoverText::fillHoverRect(std::uint32_t color, double alpha) {
    auto& g = graphics();
    g.clear();
    const auto& field = textField();
    if (!field) return;
    g.beginFill(color, alpha);
    // Adding the field's x makes the rectangle start at the row's left edge and take in the strip
    // before the text.
    g.drawRect(0, 0, field->x() + field->width(), field->height());
    g.endFill();
}

void HxHoverText::setLeftIcon(const platform::Bitmap& icon) {
    if (!icon_) {
        icon_ = std::make_shared<platform::Bitmap>();
        icon_->setName("leftIcon");
    }
    icon_->setBitmapData(icon.bitmapData());
    addChild(icon_);
    centreIconX();
    centreIconY();
}

void HxHoverText::centreIconX() {
    if (!icon_) return;
    const auto padding = static_cast<std::int32_t>(leftPadding());
    // Signed, since the icon may be wider than the padding: 20 against 16 gives 2, 20 against 24
    // gives -2.
    icon_->setX(padding == 0 ? 0 : (padding - static_cast<std::int32_t>(icon_->width())) >> 1);
}

void HxHoverText::centreIconY() {
    if (icon_) icon_->setY((static_cast<std::int32_t>(height()) - static_cast<std::int32_t>(icon_->height())) >> 1);
}

void HxHoverText::setLeftPadding(std::uint32_t padding) {
    HxText::setLeftPadding(padding);
    centreIconX();
}

void HxHoverText::setSize(std::uint32_t w, std::uint32_t h) {
    HxText::setSize(w, h);
    centreIconY();
}

void HxHoverText::autoGrow() {
    const auto minWidth = HxStyle::settings().defaultListMinwidth;
    const bool fixedWidth = minWidth != 0 && multiline();
    // A text 50 wide with a left padding of 10 grows to 66; only multi-line text with a minimum
    // set takes that minimum as a fixed width.
    const double w = fixedWidth ? minWidth : textWidth() + leftPadding() + 6;
    setSize(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(textHeight() + 6));
}

}  // namespace halvern::bitmapui
