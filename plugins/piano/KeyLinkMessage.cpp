/*
 * Turns a line of text into a key press or release, or into nothing when a field fails its check;
 * "144,60" presses key 17.
 */
#include "plugins/piano/KeyLinkMessage.h"

#include <cmath>

#include "platform/io/NumberText.h"

namespace plugins::piano {

std::optional<KeyLinkMessage> KeyLinkMessage::parse(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view rest = text.substr(comma + 1);
    const double status = platform::NumberText::toNumber(text.substr(0, comma));
    const double note = platform::NumberText::toNumber(rest.substr(0, rest.find(',')));
    if (status != kPress && status != kRelease) return std::nullopt;
    // NaN has to be stopped here: both comparisons of the range test below would be false for it.
    if (!std::isfinite(note) || note != std::trunc(note)) return std::nullopt;
    const double key = note - kNoteOffset;
    if (key < 1 || key > 88) return std::nullopt;
    return KeyLinkMessage{status == kPress, int(key)};
}

}  // namespace plugins::piano
