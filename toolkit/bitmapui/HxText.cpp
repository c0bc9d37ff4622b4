/*
 * Wraps one platform text field in a component with a drawn or skinned background, a tip popup
 * opened by a click, numbers changed by dragging, and data bindings. Formatting is kept in one
 * stored format: setters change it and flush() lays it over the field, so setting text ends with a
 * flush too. Colour and border setters go through setSize(), which resizes the field and any skin
 * and redraws the background. The field pointer is checked before use because unsetup() drops it.
 * The schema at the end exposes the same getters and setters as script properties and as layout
 * attributes read in numbered steps.
 */
#include "toolkit/bitmapui/HxText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Timer.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TextField.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/ElementSteps.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/HxWindow.h"
#include "toolkit/bitmapui/NSEditor.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/ui/IUserInfoContainer.h"

namespace halvern::bitmapui {

using platform::TextAlign;
using platform::TextField;
using platform::TextFieldMode;
using platform::Value;

namespace {

// Filler text meaning "text": the textValue attribute turns it into an empty string unless an
// editor is present.
constexpr const char* kPlaceholder = "文字";
// How long a tip popup stays up before the timer started in openTipOf() removes it.
constexpr std::int64_t kTipShownMs = 3000;

// A small blur with a very high strength makes the glow a hard, thin outline instead of a soft
// halo. It serves both as glyph border and as focus mark.
platform::GlowFilter glyphGlow(std::uint32_t color) {
    platform::GlowFilter glow;
    glow.color = color;
    glow.alpha = 1;
    glow.blurX = glow.blurY = 2;
    glow.strength = 1000;
    return glow;
}

// The step through a signed 64-bit integer makes -1 wrap to 4294967295; casting a negative double
// straight to an unsigned type is undefined in C++.
std::uint32_t u32(const Value& v) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(v.toNumber())); }
// An unsigned 4294967295 comes out as -1 here, the value that the background and border colours
// use for "none".
std::int32_t i32(const Value& v) { return static_cast<std::int32_t>(static_cast<std::int64_t>(v.toNumber())); }

}  // namespace

// A negative fontcolor or bgcolor takes the default from HxStyle, while a negative border leaves
// the glyphs without an outline.
HxText::HxText(const std::string& text, std::int32_t fontcolor, std::int32_t bgcolor, std::int32_t border,
               std::uint32_t size)
    : field_(std::make_shared<TextField>()) {
    field_->setName("textField");
    field_->setSelectable(false);
    if (border >= 0) setFontBorder(border);
    // Font and size go into the format before setTextColor(), whose flush() then carries all three
    // to the field.
    format_.font = HxStyle::defaultTextFont();
    format_.size = size;
    setTextColor(fontcolor >= 0 ? fontcolor : static_cast<std::int32_t>(HxStyle::settings().defaultLableColor));
    setBgColor(bgcolor >= 0 ? bgcolor : HxStyle::settings().defaultTextBg);
    if (!text.empty()) setText(text);
    HxComponent::addChild(field_);
    changeListener_ = field_->addEventListener("change", [this](platform::Event&) { onEdit(); });
}

HxText::~HxText() = default;

// --- text

std::string HxText::text() const { return released_ || !field_ ? std::string() : field_->text(); }

// No value empties the text, whereas setHtmlText() ignores a missing value and keeps what is
// shown. After release both do nothing.
void HxText::setText(const std::optional<std::string>& text) {
    if (released_ || !field_) return;
    field_->setText(text.value_or(""));
    flush();
}

std::string HxText::htmlText() const { return field_ ? field_->htmlText() : std::string(); }

void HxText::setHtmlText(const std::optional<std::string>& html) {
    if (!html || released_ || !field_) return;
    field_->setHtmlText(*html);
    flush();
}

// Reads the leading whole number and ignores the rest: "12px" gives 12, "3.7" gives 3, and empty
// text or "abc" gives 0.
std::int32_t HxText::intval() const {
    const std::string t = text();
    return static_cast<std::int32_t>(std::strtol(t.c_str(), nullptr, 10));
}

double HxText::number() const {
    const std::string t = text();
    // Empty or blank text is 0, as the runtime's number conversion reads it.
    if (t.find_first_not_of(" \t\r\n") == std::string::npos) return 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // When strtod consumes nothing there is no leading number, so "abc" gives NaN, while "2.5em"
    // gives 2.5.
    return end == t.c_str() ? std::numeric_limits<double>::quiet_NaN() : v;
}

double HxText::textWidth() const { return field_ ? field_->textWidth() : 0; }
double HxText::textHeight() const { return field_ ? field_->textHeight() : 0; }

// --- format

void HxText::flush() {
    if (!field_) return;
    // Both the default format and the current text's format come from format_, so formatting
    // applied to the field alone lasts only until the next flush.
    field_->setDefaultTextFormat(format_);
    field_->setTextFormat(format_);
}

// Replaces the whole stored format: a font, size or colour missing from the new one is missing
// from format_ afterwards, and fontSize() then reports 12.
void HxText::setTextFormat(const platform::TextFormat& format) {
    format_ = format;
    flush();
}

std::uint32_t HxText::fontSize() const { return static_cast<std::uint32_t>(format_.size.value_or(12)); }

void HxText::setFontSize(std::uint32_t size) {
    format_.size = size;
    flush();
}

bool HxText::fontBold() const { return format_.bold.value_or(false); }

void HxText::setFontBold(bool bold) {
    format_.bold = bold;
    flush();
}

std::int32_t HxText::textColor() const { return field_ ? static_cast<std::int32_t>(field_->textColor()) : 0; }

void HxText::setTextColor(std::int32_t color) {
    if (color < 0) color = static_cast<std::int32_t>(HxStyle::settings().defaultLableColor);
    if (field_) field_->setTextColor(static_cast<std::uint32_t>(color));
    // The colour is stored in the format as well, or the flush below would lay the previous colour
    // over the text again.
    format_.color = static_cast<std::uint32_t>(color);
    flush();
}

std::uint32_t HxText::align() const {
    if (!format_.align) return LEFT;
    switch (*format_.align) {
        case TextAlign::Center: return CENTER;
        case TextAlign::Right: return RIGHT;
        default: return LEFT;
    }
}

// An unknown code leaves the format's alignment as it was but is still recorded in alignType_,
// which is the value copyFormat() passes on.
void HxText::setAlign(std::uint32_t code) {
    if (code == LEFT) format_.align = TextAlign::Left;
    else if (code == CENTER) format_.align = TextAlign::Center;
    else if (code == RIGHT) format_.align = TextAlign::Right;
    alignType_ = code;
    flush();
}

void HxText::setLineHeight(std::int32_t leading) {
    format_.leading = leading;
    flush();
}

void HxText::setTextFont(const std::string& fontName) {
    format_.font = fontName;
    flush();
}

void HxText::setFontFamily(const std::string& family) {
    // Until the font registry is ready the call has no effect at all: the family is not recorded
    // either, so it has to be set again later.
    if (family.empty() || !platform::FontRegistry::get().ready()) return;
    format_.font = family;
    fontFamily_ = family;
    flush();
    setSmoothing(true);
}

bool HxText::smoothing() const { return field_ && field_->embedFonts(); }

void HxText::setSmoothing(bool on) {
    if (!field_ || !platform::FontRegistry::get().ready()) return;
    field_->setEmbedFonts(on);
    // The choice depends on the font size at the time of the call: 48 still gives Smooth, 49 gives
    // Hinted.
    field_->setGlyphSmoothing(fontSize() > 48 ? platform::GlyphSmoothing::Hinted : platform::GlyphSmoothing::Smooth);
}

// --- field kind

bool HxText::multiline() const { return field_ && field_->multiline(); }

// Line breaks and word wrap are switched together, so wrapFlg(), which reads only the wrap, agrees
// with multiline() after this call.
void HxText::setMultiline(bool on) {
    if (!field_) return;
    field_->setMultiline(on);
    field_->setWordWrap(on);
}

std::uint32_t HxText::wrapFlg() const { return field_ && field_->wordWrap() ? 1 : 0; }
// Only 1 turns wrapping on; 2 or any other number turns it off like 0.
void HxText::setWrapFlg(std::uint32_t flag) { setMultiline(flag == 1); }

std::uint32_t HxText::type() const { return field_ && field_->mode() == TextFieldMode::Input ? TYPE_INPUT : TYPE_COMMON; }

// Every code other than TYPE_INPUT means a display field. Going back to display leaves borders and
// background as the input style set them.
void HxText::setType(std::uint32_t type) {
    if (!field_) return;
    if (type != TYPE_INPUT) {
        field_->setMode(TextFieldMode::Display);
        field_->setSelectable(false);
        return;
    }
    field_->setMode(TextFieldMode::Input);
    field_->setSelectable(true);
    // A style value of -1 keeps the present look. In a layout the type is read at step 15 and the
    // element's own colours at 17 to 19, so they replace these defaults.
    const auto& style = HxStyle::settings();
    if (style.defaultTextBorderInputLt != -1) setLtBorder(style.defaultTextBorderInputLt);
    if (style.defaultTextBorderInputRb != -1) setRbBorder(style.defaultTextBorderInputRb);
    if (style.defaultTextInputBg != -1) setBgColor(style.defaultTextInputBg);
}

bool HxText::isPassword() const { return field_ && field_->displayAsPassword(); }
void HxText::setIsPassword(bool on) {
    if (field_) field_->setDisplayAsPassword(on);
}

// --- look

void HxText::setFontBorder(std::int32_t color) {
    // The colour is kept even without a field, because fontBorder() and copyFormat() read it from
    // here. A negative colour removes the outline.
    filterColor_ = color;
    if (!field_) return;
    if (color < 0) {
        field_->setFilters({});
        return;
    }
    filter = glyphGlow(static_cast<std::uint32_t>(color));
    field_->setFilters({*filter});
}

void HxText::setBgColor(std::int32_t color) {
    bgColor_ = color;
    // Calling setSize() with the present size is how a colour change gets drawn. The casts drop
    // fractions, so a width of 80.5 set through setWidth() becomes 80.
    setSize(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
}

void HxText::setLtBorder(std::int32_t color) {
    lightBorder_ = color;
    setSize(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
}

// Shows only together with a light border: redrawBackground() draws no lines while lightBorder_ is
// -1.
void HxText::setRbBorder(std::int32_t color) {
    darkBorder_ = color;
    setSize(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
}

// Puts the glow on the whole component, background included, while setFontBorder() filters only
// the field. Here round is the strength of the glow, and both methods store their filter in the
// same member.
void HxText::light(std::uint32_t color, double size, double round, bool inner) {
    platform::GlowFilter glow;
    glow.color = color;
    glow.alpha = 0.8;
    glow.blurX = glow.blurY = size;
    glow.strength = round;
    glow.quality = 1;
    glow.inner = inner;
    filter = glow;
    setFilters({glow});
}

// --- size

void HxText::setSize(std::uint32_t w, std::uint32_t h) {
    width_ = w;
    height_ = h;
    // A skin takes the place of the drawn background. With these two at -1 redrawBackground() only
    // clears, even if a colour setter has just stored a colour and called this.
    if (bgComponent_) {
        bgColor_ = -1;
        lightBorder_ = -1;
        bgComponent_->setSize(w, h);
    }
    if (field_) {
        field_->setHeight(h);
        // The field begins at its left padding and gets what remains: width 100 with padding 8
        // leaves 92. The lower limit of 0 covers padding wider than the component.
        field_->setWidth(std::max(0.0, w - field_->x()));
    }
    redrawBackground();
}

void HxText::redrawBackground() {
    auto& g = graphics();
    g.clear();
    const double w = width_, h = height_;
    // The fill begins before the border lines, so the closed outline they trace is filled as well;
    // without a border the rectangle below is filled instead.
    if (bgColor_ != -1) g.beginFill(static_cast<std::uint32_t>(bgColor_));
    if (lightBorder_ != -1) {
        // With only the light colour given, it serves for all four sides. It is stored, so
        // rbBorder() reports it from then on.
        if (darkBorder_ == -1) darkBorder_ = lightBorder_;
        const auto lightColor = static_cast<std::uint32_t>(lightBorder_);
        const auto darkColor = static_cast<std::uint32_t>(darkBorder_);
        g.lineStyle(1, lightColor);
        // Top and left edges take the light colour, right and bottom the dark one, for a bevelled
        // look. The lines stop one pixel short to stay inside the bounds: a 100 by 20 text has its
        // far corner at (99, 19).
        g.moveTo(0, 0);
        g.lineTo(w - 1, 0);
        g.lineStyle(1, darkColor);
        g.lineTo(w - 1, h - 1);
        g.lineTo(0, h - 1);
        g.lineStyle(1, lightColor);
        g.lineTo(0, 0);
        g.endFill();
    } else if (bgColor_ != -1) {
        g.drawRect(0, 0, w, h);
        g.endFill();
    }
}

// Resizes the field only. The drawn background and the skin keep their size until the next
// setSize(), which each colour setter also triggers.
void HxText::setWidth(double w) {
    width_ = w;
    if (field_) field_->setWidth(std::max(0.0, w - field_->x()));
}

void HxText::setHeight(double h) {
    height_ = h;
    if (field_) field_->setHeight(h);
}

void HxText::setLeftPadding(std::uint32_t padding) {
    leftPadding_ = padding;
    if (!field_) return;
    field_->setX(padding);
    // Moving the field right without narrowing it would push its right edge past the component by
    // the size of the padding.
    field_->setWidth(std::max(0.0, width_ - padding));
}

void HxText::autoGrow() {
    // With wrapping on, maxWidth_ is the exact width, not an upper limit: short text still gets
    // all of it. Otherwise the width follows the text, so text measuring 40 by 14 gives 46 by 20.
    const bool fixedWidth = maxWidth_ != 0 && multiline();
    const double w = fixedWidth ? maxWidth_ : textWidth() + 6;
    setSize(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(textHeight() + 6));
}

// Fits this text inside d with the padding on each side: d at x 10 and 100 wide with padding 5
// gives x 15 and width 90. The position is copied as it is, so both must share a parent's
// coordinates. Y moves even when the height is left alone.
void HxText::lockTo(const platform::DisplayObject& d, bool changeHeight, double padding) {
    setWidth(d.width() - 2 * padding);
    if (changeHeight) setHeight(d.height() - 2 * padding);
    setX(d.x() + padding);
    setY(d.y() + padding);
}

// --- skinned background

void HxText::setBgComponent(const std::string& path, double xpos, double ypos, const std::string& nameString) {
    // An existing skin window is cleared and filled again, so the component holds at most one.
    if (bgComponent_) bgComponent_->unsetup();
    else bgComponent_ = std::make_shared<HxWindow>();
    bgComponent_->setName("_bgComponent");
    // The skin must not take the mouse, since clicks have to reach the field for editing and for
    // the focus glow.
    bgComponent_->setMouseEnabled(false);
    bgComponent_->setMouseChildren(false);
    bgComponent_->setPath(path);
    bgComponent_->initBg(path, 0, 0, 0, 0, nameString);
    bgComponent_->setX(xpos);
    bgComponent_->setY(ypos);
    // Index 0 puts the skin behind the field, which would otherwise be covered by it.
    HxComponent::addChildAt(bgComponent_, 0);
    // Gives the new skin the component's size and resets the drawn fill and light border.
    setSize(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
    nameString_ = nameString;
    // The listener is added once and stays through later skin changes; the handler looks up the
    // current skin when it runs.
    if (field_ && !bgClick_)
        bgClick_ = field_->addEventListener(platform::PointerEvent::CLICK, [this](platform::Event&) { onFieldClickForFocus(); });
}

std::string HxText::bgComponent() const { return bgComponent_ ? bgComponent_->path() : std::string(); }

// An input field with a skinned background shows a glow while it holds the keyboard focus.
void HxText::onFieldClickForFocus() {
    if (!bgComponent_ || type() != TYPE_INPUT) return;
    bgComponent_->setFilters({glyphGlow(0x2080AC)});
    // The end of focus is found by checking on each frame. The stored id keeps repeated clicks
    // from adding a second check.
    if (!focusTick_)
        focusTick_ = addEventListener(platform::DisplayEvent::ENTER_FRAME, [this](platform::Event&) { onFocusTick(); });
}

void HxText::onFocusTick() {
    const auto* s = stage();
    // Being off the stage counts as lost focus, so the glow goes and the frame check ends then
    // too.
    if (s && field_ && s->focus() == field_.get()) return;
    if (bgComponent_) bgComponent_->setFilters({});
    removeEventListener(focusTick_);
    focusTick_ = 0;
}

// --- tip popup

void HxText::setTip(const std::string& tip) {
    tip_ = tip;
    // Lets the layout export tell an empty tip from one never set, which it writes as "null". That
    // is why the text "null" opens nothing when it is read back.
    tipSet_ = true;
    if (tip.empty() || tip == "null") return;
    // The opener holds the text weakly; a text not held by a shared pointer has no popup.
    if (const auto self = weak_from_this().lock()) openAlt(std::static_pointer_cast<HxText>(self), tip);
}

// Created on first use and shared by every target this text opens tips for, so a tip for another
// target moves the same popup there.
const std::shared_ptr<HxText>& HxText::alt() {
    if (!alt_) {
        alt_ = std::make_shared<HxText>("", 0xFFFFFF);
        alt_->setName("alt");
        alt_->setBgColor(0);
    }
    return alt_;
}

void HxText::openAlt(const std::shared_ptr<HxText>& target, const std::string& alt, std::uint32_t dir) {
    if (!target) return;
    target->aktContent_ = alt;
    target->altDir_ = dir;
    // Each target keeps one opener, so a repeated call replaces the tip instead of opening it
    // twice for one click.
    if (target->altOpener_) target->removeEventListener(target->altOpener_);
    const auto self = weak_from_this().lock();
    if (!self) return;
    // With setTip() the opener and the target are the same object. A strong pointer in its own
    // listener would keep it alive for good.
    std::weak_ptr<HxText> weakThis = std::static_pointer_cast<HxText>(self);
    std::weak_ptr<HxText> weakTarget = target;
    target->altOpener_ = target->addEventListener(platform::PointerEvent::CLICK, [weakThis, weakTarget](platform::Event&) {
        const auto self = weakThis.lock();
        if (self) self->openTipOf(weakTarget.lock());
    });
}

// Stops further openings only; a popup already on show stays until its timer removes it.
void HxText::closeAlt(HxText& target) {
    if (target.altOpener_) target.removeEventListener(target.altOpener_);
    target.altOpener_ = 0;
}

void HxText::openTipOf(const std::shared_ptr<HxText>& target) {
    // Finished timers are cleared at the next opening, since erasing one from its own callback
    // would destroy it while it still runs.
    std::erase_if(altTimers_, [](const auto& t) { return !t->running(); });
    auto timer = std::make_unique<platform::Timer>(kTipShownMs, 1);
    // Capturing this is sound because the timers belong to this object and unsetup() clears them.
    timer->onComplete([this] {
        if (alt_ && alt_->parent()) alt_->parent()->removeChild(*alt_);
    });
    timer->start();
    altTimers_.push_back(std::move(timer));
    if (!target || !target->parent()) return;
    const auto& popup = alt();
    popup->setHtmlText(target->aktContent_);
    // The size has to be known before placing: above and to the left, the popup is moved back by
    // its own size. A target at y 100 with a popup 20 high puts it at y 80. Unlisted directions
    // open to the right.
    popup->autoGrow();
    const double tx = target->x(), ty = target->y();
    switch (target->altDir_) {
        case ALT_UP: popup->setX(tx), popup->setY(ty - popup->height()); break;
        case ALT_DOWN: popup->setX(tx), popup->setY(ty + target->height()); break;
        case ALT_LEFT: popup->setX(tx - popup->width()), popup->setY(ty); break;
        default: popup->setX(tx + target->width()), popup->setY(ty); break;
    }
    // The popup joins the target's parent because its position was worked out in that parent's
    // coordinates.
    target->parent()->addChild(popup);
}

// --- bindings

void HxText::update() {
    const auto& source = proBindingSource();
    if (!source || binding_.empty()) return;
    const Value v = source->getPro(binding_);
    // A null value from the source clears the text instead of showing the word for null.
    setText(v.isNull() ? std::string() : v.toString());
}

// Each user edit: the script variable learns the new text, and typed characters take the
// component's format.
void HxText::onEdit() {
    if (!scriptVarBinding_.empty()) {
        if (const auto& caller = cmdCaller()) {
            const Value fn = caller->get("string");
            // The script's "string" function receives the variable's name and the new text; a
            // caller without such a function is passed over.
            if (fn.isFunction()) fn.call({Value(scriptVarBinding_), Value(text())});
        }
    }
    if (!text().empty()) flush();
}

// --- drag-to-change value

void HxText::openScrollValue(double per, double value, std::uint32_t integer, double max, double min) {
    // integer is the number of decimals, 0 meaning whole numbers. Each per pixels of drag changes
    // the number by value. Calling again changes the settings but adds no second press listener.
    scrollDecimals_ = integer;
    scrollMax_ = max;
    scrollMin_ = min;
    scrollPer_ = per;
    scrollStep_ = value;
    if (field_ && !scrollPress_)
        scrollPress_ = field_->addEventListener(platform::PointerEvent::MOUSE_DOWN, [this](platform::Event& e) {
            onScrollPress(static_cast<platform::PointerEvent&>(e).stageY());
        });
}

void HxText::onScrollPress(double stageY) {
    auto* s = stage();
    if (!s) return;
    // Ends a drag whose release never arrived, so the stage does not end up with two sets of
    // listeners.
    stopScrollFollow();
    scrollStartY_ = stageY;
    // The drag always counts from the value at the press, not from the last move, so rounding does
    // not add up along the way.
    scrollStartValue_ = scrollDecimals_ == 0 ? intval() : number();
    scrollStage_ = s;
    // Move and release are heard on the stage, so the drag goes on when the pointer leaves the
    // field.
    scrollMove_ = s->addEventListener(platform::PointerEvent::MOUSE_MOVE, [this](platform::Event& e) {
        onScrollMove(static_cast<platform::PointerEvent&>(e).stageY());
    });
    scrollRelease_ = s->addEventListener(platform::PointerEvent::MOUSE_UP, [this](platform::Event&) { stopScrollFollow(); });
}

void HxText::onScrollMove(double stageY) {
    if (!field_ || !(scrollPer_ != 0)) return;
    // Stage y grows downwards, so dragging up raises the value. With per 10 and value 1, 25 pixels
    // up gives 2.5, cut to 2 for whole numbers: 50 becomes 52.
    double delta = (scrollStartY_ - stageY) / scrollPer_ * scrollStep_;
    if (scrollDecimals_ == 0) delta = std::trunc(delta);
    double v = scrollStartValue_ + delta;
    // NaN means no limit on that side. The minimum is applied last and so wins if the two limits
    // cross.
    if (!std::isnan(scrollMax_)) v = std::min(v, scrollMax_);
    if (!std::isnan(scrollMin_)) v = std::max(v, scrollMin_);
    char buffer[64];
    if (scrollDecimals_ == 0) std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v));
    else std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(std::min(scrollDecimals_, 20u)), v);
    field_->setText(buffer);
    // Sent from the component so that its own listeners hear of the change. It does not reach the
    // listener on the field, so onEdit() does not run from this event.
    platform::Event change("change");
    dispatchEvent(change);
}

void HxText::stopScrollFollow() {
    // Uses the stage remembered at the press, because the text may have left it since. Calling
    // this without a drag in progress does no harm to the state.
    if (scrollStage_) {
        scrollStage_->removeEventListener(scrollMove_);
        scrollStage_->removeEventListener(scrollRelease_);
    }
    scrollStage_ = nullptr;
    scrollMove_ = scrollRelease_ = 0;
}

platform::ListenerId HxText::addEventListener(std::string type, Listener listener, bool useCapture, int priority) {
    // Link events are listened for on the field itself. The returned id then belongs to the field,
    // so it has to be removed there and not through the component.
    if (type == platform::TextEvent::LINK && field_)
        return field_->addEventListener(std::move(type), std::move(listener), useCapture, priority);
    return HxComponent::addEventListener(std::move(type), std::move(listener), useCapture, priority);
}

// --- copy, clone, release

void HxText::copyFormat(HxText& copy, const std::string& content) const {
    // Font, line height, left padding, tip and bindings are not carried over; the copy keeps its
    // own.
    copy.setFontBold(fontBold());
    copy.setFontSize(fontSize());
    copy.setFontBorder(filterColor_);
    copy.setSize(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
    copy.maxWidth_ = maxWidth_;
    copy.setAlign(alignType_);
    copy.setMultiline(multiline());
    if (copy.field_ && field_) {
        // Mode and selection are set directly, since setType() would also apply the input style's
        // border and background colours.
        copy.field_->setMode(field_->mode());
        copy.field_->setSelectable(field_->selectable());
    }
    copy.setText(content);
    copy.setTextColor(textColor());
    copy.setLtBorder(lightBorder_);
    copy.setRbBorder(darkBorder_);
    copy.setBgColor(bgColor_);
    copy.setIsPassword(isPassword());
    // The skin comes last because its setSize() resets the fill and light border set just above.
    if (bgComponent_) copy.setBgComponent(bgComponent_->path(), -2, 0, nameString_);
}

std::shared_ptr<HxComponent> HxText::clone() const {
    auto copy = std::make_shared<HxText>();
    // Passes plain text, so markup given through setHtmlText() is not carried into the clone.
    copyFormat(*copy, text());
    return copy;
}

void HxText::unsetup() {
    HxComponent::unsetup();
    // The field marks whether there is anything to release: a second call skips this part.
    if (field_) {
        if (scrollPress_) field_->removeEventListener(scrollPress_);
        scrollPress_ = 0;
        // The stage outlives this text and its listeners capture this, so a drag in progress has
        // to be ended here.
        stopScrollFollow();
        if (bgComponent_) {
            if (bgClick_) field_->removeEventListener(bgClick_);
            if (focusTick_) removeEventListener(focusTick_);
            bgClick_ = focusTick_ = 0;
            if (bgComponent_->parent()) bgComponent_->parent()->removeChild(*bgComponent_);
            bgComponent_->setFilters({});
            bgComponent_.reset();
        }
        field_->removeEventListener(changeListener_);
        changeListener_ = 0;
        if (field_->parent()) field_->parent()->removeChild(*field_);
        field_->setFilters({});
        field_.reset();
    }
    if (altOpener_) removeEventListener(altOpener_);
    altOpener_ = 0;
    altTimers_.clear();
    // From here on text() returns an empty string and both text setters do nothing.
    released_ = true;
}

// --- declaration

const ComponentSchema& HxText::classSchema() {
    using T = HxText;
    const auto hex = ExportForm{.layout = LayoutText::Hex};
    const auto flagText = ExportForm{.record = RecordValue::Text};
    static const auto schema =
        ComponentSchemaOf<HxText>("HxText", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxText>(); })
            .property("text", [](const T& t) { return t.text(); },
                      [](T& t, const Value& v) { t.setText(v.isNull() ? std::nullopt : std::optional(v.toString())); })
            .property("htmlText", [](const T& t) { return t.htmlText(); },
                      [](T& t, const Value& v) { t.setHtmlText(v.isNull() ? std::nullopt : std::optional(v.toString())); })
            .property("fontSize", &T::fontSize, [](T& t, const Value& v) { t.setFontSize(u32(v)); })
            .property("fontBold", &T::fontBold, [](T& t, const Value& v) { t.setFontBold(v.toBool()); })
            .property("textColor", &T::textColor, [](T& t, const Value& v) { t.setTextColor(i32(v)); })
            .property("align", &T::align, [](T& t, const Value& v) { t.setAlign(u32(v)); })
            .property("alignType", &T::alignType, [](T& t, const Value& v) { t.setAlignType(u32(v)); })
            .property("multiline", &T::multiline, [](T& t, const Value& v) { t.setMultiline(v.toBool()); })
            .property("wrapFlg", &T::wrapFlg, [](T& t, const Value& v) { t.setWrapFlg(u32(v)); })
            .property("type", &T::type, [](T& t, const Value& v) { t.setType(u32(v)); })
            .property("isPassword", &T::isPassword, [](T& t, const Value& v) { t.setIsPassword(v.toBool()); })
            .property("fontBorder", &T::fontBorder, [](T& t, const Value& v) { t.setFontBorder(i32(v)); })
            .getter("filterColor", &T::fontBorder)
            .property("bgColor", &T::bgColor, [](T& t, const Value& v) { t.setBgColor(i32(v)); })
            .property("ltBorder", &T::ltBorder, [](T& t, const Value& v) { t.setLtBorder(i32(v)); })
            .property("rbBorder", &T::rbBorder, [](T& t, const Value& v) { t.setRbBorder(i32(v)); })
            .property("maxWidth", [](const T& t) { return t.maxWidth_; }, [](T& t, const Value& v) { t.setMaxWidth(u32(v)); })
            .property("leftPadding", &T::leftPadding, [](T& t, const Value& v) { t.setLeftPadding(u32(v)); })
            .property("lineHeight", [](const T& t) { return t.format_.leading.value_or(0); },
                      [](T& t, const Value& v) { t.setLineHeight(i32(v)); })
            .property("textFont", [](const T& t) { return t.format_.font.value_or(""); },
                      [](T& t, const Value& v) { t.setTextFont(v.toString()); })
            .property("fontFamily", &T::fontFamily, [](T& t, const Value& v) { t.setFontFamily(platform::ValueTraits<std::string>::from(v)); })
            .property("smoothing", &T::smoothing, [](T& t, const Value& v) { t.setSmoothing(v.toBool()); })
            .property("textID", &T::textID, [](T& t, const Value& v) { t.setTextID(platform::ValueTraits<std::string>::from(v)); })
            .property("tip", [](const T& t) { return t.tip_; }, [](T& t, const Value& v) { t.setTip(platform::ValueTraits<std::string>::from(v)); })
            .getter("bgComponent", &T::bgComponent)
            .getter("binding", &T::binding)
            .getter("scriptVarBinding", &T::scriptVarBinding)
            .getter("textWidth", &T::textWidth)
            .getter("textHeight", &T::textHeight)
            .getter("intval", &T::intval)
            .getter("number", &T::number)
            .method("autoGrow", &T::autoGrow)
            .method("flush", &T::flush)
            .method("update", &T::update)
            .editorField("$binding", &HxText::binding_)
            .editorField("$scriptVarBinding", &HxText::scriptVarBinding_)
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding)
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .attribute("textValue", AttributeKind::Text, &T::text, 5,
                       [](T& t, const Value& v, const LayoutContext& c) {
                           // The lookup gets the element itself because this runs at step 5,
                           // before textID is read into the component at step 9.
                           const std::string shown = ElementSteps::translated(c.element, "textID", v.toString());
                           t.setText(shown == kPlaceholder && !NSEditor::editor() ? std::string() : shown);
                       })
            .attribute("tip", AttributeKind::Text, [](const T& t) { return t.tipSet_ ? t.tip_ : std::string("null"); }, 6,
                       &T::setTip, {.in = ExportIn::Layout})
            .attribute("binding", AttributeKind::Text, &T::binding_, 4, &T::binding_)
            .attribute("scriptVarBinding", AttributeKind::Text, &T::scriptVarBinding_, 4, &T::scriptVarBinding_)
            .attribute("textID", AttributeKind::Text, &T::textID, 9, &T::setTextID)
            .attribute("fontSize", AttributeKind::Uint32, &T::fontSize, 10, &T::setFontSize)
            .attribute("fontColor", AttributeKind::Uint32, &T::textColor, 14, &T::setTextColor, hex)
            .attribute("alignType", AttributeKind::Uint32, &T::alignType, 11, &T::setAlign)
            .attribute("wrapType", AttributeKind::Uint32, &T::wrapFlg, 12, &T::setWrapFlg)
            .attribute("fontFamily", AttributeKind::Text, &T::fontFamily, 8, &T::setFontFamily)
            .attribute("filterColor", AttributeKind::Int32, &T::fontBorder, 13, &T::setFontBorder)
            .size(1)
            .attribute("type", AttributeKind::Uint32, &T::type, 15, &T::setType)
            .attribute("bgComponent", AttributeKind::Text, &T::bgComponent, 7,
                       [](T& t, const Value& v, const LayoutContext& c) {
                           // An empty path means no skin, so no window is created for it.
                           if (const auto path = v.toString(); !path.empty()) t.setBgComponent(path, -2, 0, c.nameString);
                       },
                       {.in = ExportIn::Layout})
            .attribute("bold", AttributeKind::Boolean, &T::fontBold, 16, &T::setFontBold, flagText)
            .attribute("bgColor", AttributeKind::Color, &T::bgColor, 17, &T::setBgColor, hex)
            .attribute("ltColor", AttributeKind::Color, &T::ltBorder, 18, &T::setLtBorder, hex)
            .attribute("rbColor", AttributeKind::Color, &T::rbBorder, 19, &T::setRbBorder, hex)
            .attribute("password", AttributeKind::Boolean, &T::isPassword, 20, &T::setIsPassword, flagText)
            .step(21, [](T& t, const LayoutContext&) { t.flush(); })
            .step(23, [](T& t, const LayoutContext& c) {
                // Runs after the binding was read at step 4 and the other attributes were applied.
                // It needs a shared owner, which the creator above provides.
                if (!t.binding_.empty())
                    ElementSteps::registerBinder(c, std::static_pointer_cast<HxText>(t.shared_from_this()));
            });
    // The schema is a function-local static: the first call builds it and later calls return the
    // same object.
    return schema;
}

}  // namespace halvern::bitmapui
