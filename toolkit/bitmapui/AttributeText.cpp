/*
 * Converts layout attribute text to typed values and back again. Both read overloads fetch the
 * text and hand it to fromText, which chooses the parse by kind; format and record go the other
 * way, for the layout text and the record export. record falls back on format when the record
 * wants text, so the two exports then agree. Escaping happens only in quoted, so the text given to
 * it must not be escaped already. No state is kept between calls.
 */
#include "toolkit/bitmapui/AttributeText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/io/NumberText.h"
#include "platform/io/XmlAttributes.h"
#include "platform/io/XmlElement.h"

namespace halvern::bitmapui {

using platform::NumberText;
using platform::Value;

Value AttributeText::read(const platform::XmlElement& element, std::string_view name, AttributeKind kind) {
    return fromText(element.attribute(name), kind);
}

Value AttributeText::read(const platform::XmlAttributes& attributes, std::string_view name, AttributeKind kind) {
    return fromText(attributes.get(name), kind);
}

Value AttributeText::fromText(std::string_view text, AttributeKind kind) {
    switch (kind) {
    case AttributeKind::Text: return std::string(text);
    case AttributeKind::Number: {
        const double n = NumberText::toNumber(text);
        // NaN becomes 0 here, so text that does not parse reads like an absent attribute.
        return std::isnan(n) ? 0.0 : n;
    }
    case AttributeKind::Int32: return NumberText::toInt32(text);
    case AttributeKind::Uint32: return NumberText::toUint32(text);
    // Stricter than Boolean below: "true" or "2" is off for a Flag but on for a Boolean.
    case AttributeKind::Flag: return text == "1";
    case AttributeKind::Boolean: return !(text.empty() || text == "0");
    case AttributeKind::Color:
        if (text.empty()) return -1;
        // Going through unsigned keeps all 32 bits: "0xffffffff" becomes -1, the same value as an
        // empty text.
        return static_cast<std::int32_t>(NumberText::toUint32(text));
    case AttributeKind::Opacity: {
        const double n = NumberText::toNumber(text);
        return text.empty() || std::isnan(n) ? 1.0 : n;
    }
    }
    return {};
}

std::uint32_t AttributeText::uint32(const Value& value) { return NumberText::toUint32(value.toNumber()); }
std::int32_t AttributeText::int32(const Value& value) { return NumberText::toInt32(value.toNumber()); }

std::string AttributeText::number(double value) {
    if (std::isnan(value)) return "NaN";
    if (value == 0) return "0";  // also -0
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string AttributeText::hex(double value) {
    if (value == -1) return "-1";
    char buffer[16];
    // The step through a signed 64-bit integer lets negative values wrap: -2 gives "0xfffffffe",
    // 26 gives "0x1a".
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
    return "0x" + std::string(buffer, result.ptr);
}

std::string AttributeText::format(const Value& value, AttributeKind kind, LayoutText form) {
    // Tested before the kind, so a hexadecimal flag is written from its number and not as "1" or
    // "0".
    if (form == LayoutText::Hex && kind != AttributeKind::Text) return hex(value.toNumber());
    switch (kind) {
    case AttributeKind::Text: return value.isNull() ? std::string() : value.toString();
    case AttributeKind::Flag:
    case AttributeKind::Boolean: return value.toBool() ? "1" : "0";
    case AttributeKind::Number:
    case AttributeKind::Int32:
    case AttributeKind::Uint32:
    case AttributeKind::Color:
    case AttributeKind::Opacity: return number(value.toNumber());
    }
    return {};
}

// The in and optional parts of the form are not looked at here; the caller has to apply them
// first.
Value AttributeText::record(const Value& value, AttributeKind kind, ExportForm form) {
    if (form.record == RecordValue::Text) return format(value, kind, form.layout);
    switch (kind) {
    case AttributeKind::Text: return value.isNull() ? std::string() : value.toString();
    case AttributeKind::Flag:
    case AttributeKind::Boolean: return value.toBool() ? 1 : 0;
    default: return value.toNumber();
    }
}

std::string AttributeText::escape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    // One pass over the input, so the "&" of a reference just written is not escaped again.
    for (const char c : value) {
        switch (c) {
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string AttributeText::quoted(std::string_view name, std::string_view value) {
    std::string out(name);
    out += "='";
    out += escape(value);
    out += "'";
    return out;
}

}  // namespace halvern::bitmapui
