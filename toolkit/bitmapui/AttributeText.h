#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {
class XmlAttributes;
class XmlElement;
}

namespace halvern::bitmapui {

// How a layout attribute's text is read and how its value is written back.
enum class AttributeKind {
    Text,     // as written; absent is ""
    Number,   // 64-bit float; absent is 0
    Int32,    // 32-bit signed, decimal or 0x hexadecimal; absent is 0
    Uint32,   // 32-bit unsigned; absent is 0
    Flag,     // on exactly when the text is "1"
    Boolean,  // off when absent, "" or "0"; on for anything else
    Color,    // "" is -1 (none); otherwise the unsigned value taken as signed
    Opacity,  // 64-bit float; absent, empty or not a number is 1
};

// How an exported value is written where the kind's usual form is not the one wanted.
enum class LayoutText {
    Decimal,  // numbers in their shortest decimal form, flags as 1 and 0
    Hex,      // "0x" and the 32-bit value in lower-case hexadecimal ("0x0" for 0); -1 stays "-1"
};
enum class RecordValue {
    Number,  // numbers as numbers, flags as the numbers 1 and 0, text as text
    Text,    // the same text the layout export writes, as a string ("1", "0x1a")
};
// Which exports carry an attribute.
enum class ExportIn {
    Both,    // the layout text and the record
    Layout,  // the layout text only
    Record,  // the record only
    None,    // read, never written
};
struct ExportForm {
    LayoutText layout = LayoutText::Decimal;
    RecordValue record = RecordValue::Number;
    ExportIn in = ExportIn::Both;
    // A null value leaves the attribute out of both exports; in the layout text a run of
    // left-out attributes leaves one blank.
    bool optional = false;
};

class AttributeText {
public:
    // The attribute of the element read as the kind says (from the attributes read once, for
    // a reader asking for many).
    static platform::Value read(const platform::XmlElement& element, std::string_view name, AttributeKind kind);
    static platform::Value read(const platform::XmlAttributes& attributes, std::string_view name, AttributeKind kind);
    // The value as layout text (unquoted, unescaped).
    static std::string format(const platform::Value& value, AttributeKind kind, LayoutText form = LayoutText::Decimal);
    // The value for a record export.
    static platform::Value record(const platform::Value& value, AttributeKind kind, ExportForm form = {});
    // "0x" and lower-case hexadecimal of the value as 32 bits; -1 (no colour) as "-1".
    static std::string hex(double value);
    // name='value' with the apostrophe, "<" and "&" written as character references, so
    // the document reads back with the same value; nothing else is changed.
    static std::string quoted(std::string_view name, std::string_view value);
    static std::string escape(std::string_view value);
    // A read number as a 32-bit integer, wrapping as the kinds read them (so -1 is 0xffffffff).
    static std::uint32_t uint32(const platform::Value& value);
    static std::int32_t int32(const platform::Value& value);
    // Shortest decimal form that reads back as the same double ("40", "12.5").
    static std::string number(double value);

private:
    static platform::Value fromText(std::string_view text, AttributeKind kind);
};

}  // namespace halvern::bitmapui
