#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

// Character and paragraph settings of text in a text field. A field left unset means
// "keep what is there" when the format is applied; align and leading belong to whole
// paragraphs (the format of a paragraph's first character decides them). Sizes, leading
// and letter spacing are in pixels; colours are 0xRRGGBB.
struct TextFormat {
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> url;  // the address of a link; "" is no link
    std::optional<TextAlign> align;
    std::optional<double> leading;
    std::optional<double> letterSpacing;

    // The format new fields start with: every member set.
    static TextFormat defaults();

    // Colour as the toolkit passes it: a negative value unsets it.
    void setColor(std::int64_t rgbOrNone);

    // This format with every member that `over` sets taken from it.
    TextFormat overlaid(const TextFormat& over) const;
    // Only the members this format and `other` agree on stay set.
    TextFormat common(const TextFormat& other) const;
    // Every member is set.
    bool complete() const;

    bool operator==(const TextFormat& other) const = default;

    // As a map of the set members ("font", "size", "color", "bold", "italic", "underline",
    // "url", "align" as "left"/"center"/"right", "leading", "letterSpacing"), and back;
    // members missing from the map (or null) stay unset, a negative colour too.
    Value toValue() const;
    static TextFormat fromValue(const Value& map);
};

// "left", "center", "right"; anything else gives nullopt.
std::optional<TextAlign> textAlignFromName(std::string_view name);
const char* textAlignName(TextAlign align);

}  // namespace platform
