#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/display/TextContent.h"
#include "platform/display/TextFormat.h"
#include "platform/display/TextLayout.h"
#include "platform/display/TextRestrict.h"

namespace platform {

enum class TextFieldMode;
enum class TextFit;
enum class GlyphSmoothing;

// What a TextField holds, shared with the editor that changes it on the user's behalf.
// Offsets are bytes into the content's text, always on character boundaries.
struct TextFieldState {
    TextContent content;
    TextFormat defaultFormat = TextFormat::defaults();

    TextFieldMode mode{};
    TextFit fit{};
    GlyphSmoothing smoothing{};
    bool selectable = true;
    bool password = false;
    bool multiline = false;
    bool wordWrap = false;
    bool embedFonts = false;
    int maxChars = 0;
    TextRestrict restrict;

    double width = 100, height = 100;
    bool border = false;
    std::uint32_t borderColor = 0x000000;
    bool background = false;
    std::uint32_t backgroundColor = 0xFFFFFF;

    std::size_t caret = 0;   // where the caret stands
    std::size_t anchor = 0;  // the other end of the selection
    int scrollV = 1;         // first line shown, from 1
    double scrollH = 0;      // pixels scrolled to the left

    // Remade when stale (see layoutDirty).
    mutable TextLayout layout;
    mutable bool layoutDirty = true;

    std::size_t selectionBegin() const { return std::min(caret, anchor); }
    std::size_t selectionEnd() const { return std::max(caret, anchor); }
    bool hasSelection() const { return caret != anchor; }
};

}  // namespace platform
