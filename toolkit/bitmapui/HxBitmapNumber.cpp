#include "toolkit/bitmapui/HxBitmapNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Time.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayEvent.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/NumberText.h"
#include "toolkit/bitmapui/ComponentSchema.h"

namespace halvern::bitmapui {

using platform::Value;

namespace {

// The whole number a value stands for: an optional sign and the leading digits, clamped
// to 32 bits; 0 when it does not start with one.
std::int32_t integerOf(const std::string& value) {
    std::size_t i = 0;
    const bool negative = !value.empty() && value[0] == '-';
    if (negative || (!value.empty() && value[0] == '+')) i = 1;
    std::int64_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        // Stopping at the first value beyond 32 bits keeps n far from overflowing its 64 bits,
        // however long the text is. "99999999999" stops at 9999999999 and is clamped to
        // 2147483647, while "-12abc" gives -12.
        if (n > std::numeric_limits<std::int32_t>::max()) break;
    }
    n = negative ? -n : n;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The child is created once and the methods below use shower_ without a null test; only its pixel
// buffer comes and goes, and that may be null.
HxBitmapNumber::HxBitmapNumber() : shower_(std::make_shared<platform::Bitmap>()) {
    shower_->setName("_shower");
    addChild(shower_);
}

HxBitmapNumber::~HxBitmapNumber() = default;

const ComponentSchema& HxBitmapNumber::classSchema() {
    using N = HxBitmapNumber;
    static const auto schema =
        ComponentSchemaOf<HxBitmapNumber>("HxBitmapNumber", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxBitmapNumber>(); })
            .property("textValue", [](const HxBitmapNumber& n) { return n.textValue_; },
                      [](HxBitmapNumber& n, const Value& v) { n.setTextValue(v.toString()); })
            .property("align", [](const HxBitmapNumber& n) { return n.align_; },
                      [](HxBitmapNumber& n, const Value& v) { n.setAlign(platform::NumberText::toUint32(v.toNumber())); })
            .property("padding", [](const HxBitmapNumber& n) { return n.padding_; },
                      [](HxBitmapNumber& n, const Value& v) { n.setPadding(platform::NumberText::toUint32(v.toNumber())); })
            .property("keepLength", [](const HxBitmapNumber& n) { return n.keepLength_; },
                      [](HxBitmapNumber& n, const Value& v) {
                          n.setKeepLength(platform::NumberText::toUint32(v.toNumber()));
                      })
            .property("autoGrow", [](const HxBitmapNumber& n) { return n.autoAdd_; },
                      [](HxBitmapNumber& n, const Value& v) { n.setAutoGrow(v.toBool()); })
            .getter("numberString", [](const HxBitmapNumber& n) { return n.numberString_; })
            .getter("trueWidth", [](const HxBitmapNumber& n) { return n.trueWidth(); })
            .getter("trueHeight", [](const HxBitmapNumber& n) { return n.trueHeight(); })
            .method("init", [](HxBitmapNumber& n, const platform::ValueList& a) {
                n.init(a.empty() ? "" : a[0].toString(), a.size() > 1 ? a[1].toString() : "");
            })
            .method("initResName", [](HxBitmapNumber& n, const platform::ValueList& a) {
                n.initResName(a.empty() ? "" : a[0].toString(), a.size() > 1 ? a[1].toString() : "");
            })
            .method("initShower", [](HxBitmapNumber& n, const platform::ValueList&) { n.initShower(); })
            .editorField("$src", &HxBitmapNumber::src_)
            .editorField("$nameString", &HxBitmapNumber::nameString_)
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding)
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .attribute("src", AttributeKind::Text, &N::src_, 1,
                       [](N& n, const Value& v, const LayoutContext& c) { n.init(v.toString(), c.nameString); })
            .recordKey("skinId", AttributeKind::Text, &N::src_)
            .attribute("align", AttributeKind::Uint32, &N::align_, 3, &N::setAlign)
            .attribute("value", AttributeKind::Text, &N::textValue_, 2, &N::setTextValue);
    return schema;
}

// --- the strip

void HxBitmapNumber::init(const std::string& res, const std::string& nameString) {
    nameString_ = nameString;
    // src_ is assigned when find returns, so an onSkin that runs inside the call still finds the
    // old path there. It must not depend on src_.
    src_ = SkinLookup::find(*this, res, nameString, {.pooled = true}, &HxBitmapNumber::onSkin);
}

void HxBitmapNumber::initResName(const std::string& res, const std::string& nameString) {
    src_ = res;
    std::replace(src_.begin(), src_.end(), '\\', '/');
    nameString_ = nameString;
}

// A strip that did not load leaves the number empty; values asked for meanwhile wait for
// a strip set later.
void HxBitmapNumber::onSkin(const SkinLookup::Skin& skin) {
    if (skin.pixels && !skin.pixels->released()) setBitmapData(skin.pixels);
}

void HxBitmapNumber::setBitmapData(std::shared_ptr<platform::PixelBuffer> strip) {
    if (!strip || strip->released()) return;
    strip_ = std::move(strip);
    setup(makeResource(*strip_));
    textValue_.clear();  // so that the value asked for is drawn with the new cells
    bufferDigits_ = 0;   // in a buffer made for them
    const std::string asked = value_;
    setTextValue(asked);
}

HxComponent::ResourceList HxBitmapNumber::makeResource(const platform::PixelBuffer& strip) {
    dict_.clear();
    ResourceList cells;
    // A strip 205 pixels wide gives cells of 20, since the division drops the rest. The character
    // at index 3 of numberString_ is then cut from x 60.
    const int w = strip.width() / 10;
    if (w < 1) return cells;  // too narrow for ten cells: every character is blank
    for (std::size_t i = 0; i < numberString_.size(); ++i) {
        auto cell = std::make_shared<platform::PixelBuffer>(w, strip.height(), true, 0);
        cell->copyPixels(strip, {double(i) * w, 0, double(w), double(strip.height())}, {0, 0});
        // The map, used by render, and the returned list share the same cell.
        dict_[numberString_[i]] = cell;
        cells.push_back(std::move(cell));
    }
    return cells;
}

// Must stay the same tenth that makeResource cuts by, or the digits would be spaced differently
// from their cells.
int HxBitmapNumber::cellWidth() const { return strip_ ? strip_->width() / 10 : 0; }

// --- the value

void HxBitmapNumber::setTextValue(const std::string& value) {
    value_ = value;
    if (value == textValue_ || !strip_) return;
    setKeepLength(keepLength_);
    // A count passes every value between the one shown and the new one: the buffer holds
    // the wider of the two (counting down from 100 shows 99 in full).
    std::size_t digits = value.size();
    if (autoAdd_) digits = std::max(digits, std::to_string(static_cast<std::int64_t>(std::trunc(nowValue_))).size());
    if (!value.empty() && digits != bufferDigits_ && keepLength_ == 0) replaceBuffer(static_cast<std::uint32_t>(digits));
    width_ = double(value.size()) * strip_->width() * 0.1;
    height_ = strip_->height();
    textValue_ = value;
    targetValue_ = integerOf(value);
    if (!autoAdd_) {
        render(value);
        return;
    }
    if (double(targetValue_) == nowValue_) {
        render(value);  // nothing to count, but the buffer may have been replaced
        return;
    }
    if (tickListener_ == 0)
        tickListener_ = addEventListener(platform::DisplayEvent::ENTER_FRAME, [this](platform::Event&) { onTick(); });
}

void HxBitmapNumber::setKeepLength(std::uint32_t length) {
    keepLength_ = length;
    if (strip_ && length > 0) initShower();
}

// With a keepLength_ of 0 this removes the buffer.
void HxBitmapNumber::initShower() { replaceBuffer(keepLength_); }

// An empty transparent number buffer for that many digits; none for 0 digits or a strip
// too small to cut.
void HxBitmapNumber::replaceBuffer(std::uint32_t digits) {
    bufferDigits_ = digits;
    const int w = static_cast<int>(std::min<std::int64_t>(std::int64_t(digits) * (cellWidth() + padding_), 16384));
    if (w < 1 || !strip_ || strip_->height() < 1) {
        shower_->setBitmapData(nullptr);
        return;
    }
    shower_->setBitmapData(std::make_shared<platform::PixelBuffer>(w, strip_->height(), true, 0));
}

void HxBitmapNumber::render(const std::string& value) {
    std::string text = value;
    // keepLength_ is a minimum: at 5, "42" becomes "00042", while a longer text keeps all its
    // characters.
    if (keepLength_ > text.size()) text.insert(0, keepLength_ - text.size(), '0');
    renderedText_ = text;
    const auto& buffer = shower_->bitmapData();
    if (buffer) {
        // The old digits have to go first, since a character without a cell is skipped below and
        // would leave the previous digit standing.
        buffer->fillRect(buffer->rect(), 0);
        const double step = cellWidth() + padding_;
        for (std::size_t i = 0; i < text.size() && double(i) * step < buffer->width(); ++i) {
            const auto cell = dict_.find(text[i]);
            // The gap stays, as the position follows from the index.
            if (cell == dict_.end()) continue;
            buffer->copyPixels(*cell->second, cell->second->rect(), {double(i) * step, 0}, true);
        }
    }
    invalidate();
}

// --- counting

void HxBitmapNumber::onTick() {
    const std::int64_t now = platform::getTimer();
    if (now - lastRender_ < kStepMs) return;
    lastRender_ = now;
    nowValue_ += (targetValue_ - nowValue_) / 5;
    // Counting up ends when the rounded-up value meets the target; counting down when the
    // rounded-down one does, so that a downward count stops too.
    const bool up = nowValue_ <= targetValue_;
    bool newBuffer = false;
    if ((up && std::ceil(nowValue_) >= targetValue_) || (!up && std::floor(nowValue_) <= targetValue_)) {
        nowValue_ = targetValue_;
        stopTicks();
        // Counted down to a shorter value: the buffer fits it again, as if it had been set.
        if (keepLength_ == 0 && bufferDigits_ > textValue_.size()) {
            replaceBuffer(static_cast<std::uint32_t>(textValue_.size()));
            newBuffer = true;
        }
    }
    const auto shown = static_cast<std::int64_t>(std::trunc(nowValue_));
    if (shown != shownInteger_ || newBuffer) {
        shownInteger_ = shown;
        render(std::to_string(shown));
    }
}

void HxBitmapNumber::stopTicks() {
    if (tickListener_ != 0) removeEventListener(tickListener_);
    // Back to 0, so that setTextValue can start another count.
    tickListener_ = 0;
}

// --- drawing

void HxBitmapNumber::setAlign(std::uint32_t align) {
    if (align == align_) return;
    align_ = align;
    invalidate();
}

void HxBitmapNumber::draw() {
    const auto& buffer = shower_->bitmapData();
    const int w = buffer ? buffer->width() : 0;
    // The component's x is the anchor the number is aligned to. A buffer 45 pixels wide sits at
    // -22 for CENTER, at -45 for RIGHT and at 0 for other values.
    shower_->setX(align_ == CENTER ? -(w >> 1) : align_ == RIGHT ? -w : 0);
    HxComponent::draw();
}

// A size of 0 falls back to the whole strip, so a number without a value can still be measured
// once its strip is there.
double HxBitmapNumber::trueWidth() const { return width_ != 0 || !strip_ ? width_ : strip_->width(); }
double HxBitmapNumber::trueHeight() const { return height_ != 0 || !strip_ ? height_ : strip_->height(); }

void HxBitmapNumber::unsetup() {
    // A running count would otherwise go on ticking after the component is taken down.
    stopTicks();
    HxComponent::unsetup();
}

}  // namespace halvern::bitmapui
