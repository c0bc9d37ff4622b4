#pragma once

#include <optional>
#include <string_view>

namespace plugins::piano {

// One key link message: "status,note[,more]". 144 presses and 128 releases the key
// note - 43; other statuses, and keys outside 1 to 88, are not key messages.
struct KeyLinkMessage {
    static constexpr int kPress = 144;
    static constexpr int kRelease = 128;
    static constexpr int kNoteOffset = 43;

    bool press;
    int keyNumber;

    static std::optional<KeyLinkMessage> parse(std::string_view text);
};

}  // namespace plugins::piano
