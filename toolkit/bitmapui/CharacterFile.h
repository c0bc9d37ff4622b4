#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "platform/io/XmlElement.h"

namespace halvern::bitmapui {

// The character file: the magic "HalvernCharacter", the descriptor's length and the
// image's length (32-bit big-endian), the XML descriptor, then the encoded sheet. The
// whole file may be one zlib stream.
class CharacterFile {
public:
    static constexpr std::string_view BIN_HEAD = "HalvernCharacter";

    enum class Kind {
        Character,  // read: descriptor and image below
        Module,     // a module file (code), which is never started from a character path
        Foreign,    // no magic, or a zlib stream that does not inflate
        Damaged,    // magic, but lengths or descriptor that do not hold
    };

    Kind kind = Kind::Foreign;
    platform::XmlElement descriptor;
    platform::Bytes image;

    static CharacterFile read(const platform::Bytes& bytes);
    // The file for a descriptor text and an encoded image; compressed: one zlib stream.
    static platform::Bytes write(std::string_view descriptorXml, const platform::Bytes& image, bool compressed);
    // The first two bytes of the module format's files.
    static bool isModule(const platform::Bytes& bytes);
};

}  // namespace halvern::bitmapui
