#pragma once

#include <filesystem>

namespace platform {
class XmlElement;
}

namespace media_tools {

// Writes movies and characters from a description: a root element whose children are
//   <movie name="media/coin" Frame="8" FrameWidth="48" FrameHeight="48" Time="90" [sheet=".."|paint="coin"]>
//     [<uv width=".." height=".."/> one per frame]
//   </movie>
//   <character name="media/walker.hxc" Frame="4" Direction="8" FrameWidth="48" FrameHeight="64"
//              Time="120" MirrorDir="" [compress="1"] [sheet=".."|paint="walker"]>[<uv .../>...]</character>
//   <picture name="media/photo1.png" width="120" height="90" variant="0"/>   a painted example picture
// paint="digits" paints a strip of ten digits (FrameWidth x FrameHeight each).
// A movie becomes name.json and name.png; a character one character file. Sheets named by
// `sheet` are PNG or JPEG files relative to the description; `paint` paints an example.
class SheetPack {
public:
    // Throws std::exception naming the entry that could not be written.
    static int write(const platform::XmlElement& description, const std::filesystem::path& base,
                     const std::filesystem::path& outDir);
};

}  // namespace media_tools
