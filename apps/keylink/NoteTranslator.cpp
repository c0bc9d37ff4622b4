/*
 * Filters a message by size, kind and key range, then builds its line, keeping no state between
 * calls.
 */
#include "NoteTranslator.h"

namespace keylink {

std::optional<std::string> NoteTranslator::translate(const std::uint8_t* bytes, std::size_t size) const {
    if (size < 3) return std::nullopt;
    const int kind = bytes[0] & 0xF0;
    if (kind != 0x90 && kind != 0x80) return std::nullopt;
    const int velocity = bytes[2] & 0x7F;
    const int note = (bytes[1] & 0x7F) + transpose_;
    if (note < kLowestKeyNote || note > kHighestKeyNote) return std::nullopt;
    const int status = (kind == 0x90 && velocity > 0) ? kNoteOn : kNoteOff;
    return std::to_string(status) + "," + std::to_string(note) + "," + std::to_string(velocity) + "\n";
}

}  // namespace keylink
