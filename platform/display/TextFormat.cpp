/*
 * Merges, compares and converts formats in which each member may be unset. Small templates handle
 * one optional at a time, so that 0, false and "" count as values and not as unset; the map
 * conversions keep that distinction by leaving out the keys of unset members. The members are
 * listed by hand in each operation, so a new one must be added to all of them or it is lost on the
 * way.
 */
#include "platform/display/TextFormat.h"

namespace platform {
namespace {

template <class T>
void take(std::optional<T>& into, const std::optional<T>& from) {
    if (from) into = from;
}

template <class T>
void keepIfEqual(std::optional<T>& mine, const std::optional<T>& theirs) {
    // A member set on one side only counts as different too, and ends up unset.
    if (mine != theirs) mine.reset();
}

template <class T>
void put(ValueMap& map, const char* key, const std::optional<T>& member) {
    if (member) map[key] = Value(*member);
}

std::optional<double> numberAt(const Value& map, const char* key) {
    Value v = map.get(key);
    // Tested before the conversion, so that a missing key stays distinct from a stored 0.
    if (v.isNull()) return std::nullopt;
    return v.toNumber();
}

std::optional<bool> flagAt(const Value& map, const char* key) {
    Value v = map.get(key);
    if (v.isNull()) return std::nullopt;
    return v.toBool();
}

std::optional<std::string> textAt(const Value& map, const char* key) {
    Value v = map.get(key);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

}  // namespace

TextFormat TextFormat::defaults() {
    TextFormat f;
    f.font = "sans-serif";
    f.size = 12;
    f.color = 0x000000;
    f.bold = false;
    f.italic = false;
    f.underline = false;
    f.url = "";
    f.align = TextAlign::Left;
    f.leading = 0;
    f.letterSpacing = 0;
    return f;
}

void TextFormat::setColor(std::int64_t rgbOrNone) {
    // Only the low 24 bits are kept: 0xFF112233 becomes 0x112233.
    if (rgbOrNone < 0) color.reset();
    else color = static_cast<std::uint32_t>(rgbOrNone) & 0xFFFFFF;
}

TextFormat TextFormat::overlaid(const TextFormat& over) const {
    TextFormat f = *this;
    take(f.font, over.font);
    take(f.size, over.size);
    take(f.color, over.color);
    take(f.bold, over.bold);
    take(f.italic, over.italic);
    take(f.underline, over.underline);
    take(f.url, over.url);
    take(f.align, over.align);
    take(f.leading, over.leading);
    take(f.letterSpacing, over.letterSpacing);
    return f;
}

TextFormat TextFormat::common(const TextFormat& other) const {
    TextFormat f = *this;
    keepIfEqual(f.font, other.font);
    keepIfEqual(f.size, other.size);
    keepIfEqual(f.color, other.color);
    keepIfEqual(f.bold, other.bold);
    keepIfEqual(f.italic, other.italic);
    keepIfEqual(f.underline, other.underline);
    keepIfEqual(f.url, other.url);
    keepIfEqual(f.align, other.align);
    keepIfEqual(f.leading, other.leading);
    keepIfEqual(f.letterSpacing, other.letterSpacing);
    return f;
}

bool TextFormat::complete() const {
    // An optional is true here when it holds a value, whatever that is, so bold = false and an
    // empty url pass.
    return font && size && color && bold && italic && underline && url && align && leading && letterSpacing;
}

Value TextFormat::toValue() const {
    ValueMap map;
    put(map, "font", font);
    put(map, "size", size);
    put(map, "color", color);
    put(map, "bold", bold);
    put(map, "italic", italic);
    put(map, "underline", underline);
    put(map, "url", url);
    // Written by name rather than through put(), which would hand the enum itself to Value.
    if (align) map["align"] = textAlignName(*align);
    put(map, "leading", leading);
    put(map, "letterSpacing", letterSpacing);
    return Value(std::move(map));
}

TextFormat TextFormat::fromValue(const Value& map) {
    TextFormat f;
    // Anything but a map gives a format with nothing set, which changes nothing when laid over
    // another.
    if (!map.isMap()) return f;
    f.font = textAt(map, "font");
    f.size = numberAt(map, "size");
    // Goes through setColor() so that negative numbers and high bits are treated alike everywhere;
    // the cast drops a fraction first.
    if (auto c = numberAt(map, "color")) f.setColor(static_cast<std::int64_t>(*c));
    f.bold = flagAt(map, "bold");
    f.italic = flagAt(map, "italic");
    f.underline = flagAt(map, "underline");
    f.url = textAt(map, "url");
    // An unknown name gives nullopt, so align stays unset and does not fall back to Left.
    if (auto a = textAt(map, "align")) f.align = textAlignFromName(*a);
    f.leading = numberAt(map, "leading");
    f.letterSpacing = numberAt(map, "letterSpacing");
    return f;
}

std::optional<TextAlign> textAlignFromName(std::string_view name) {
    if (name == "left") return TextAlign::Left;
    if (name == "center") return TextAlign::Center;
    if (name == "right") return TextAlign::Right;
    return std::nullopt;
}

const char* textAlignName(TextAlign align) {
    switch (align) {
        case TextAlign::Center: return "center";
        case TextAlign::Right: return "right";
        case TextAlign::Left: break;
    }
    // Standing after the switch, this also gives a value outside the enum a name.
    return "left";
}

}  // namespace platform
