#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace keylink {

// Turns MIDI channel messages into the piano's key link text: "status,note,velocity"
// ended by a line feed. Only notes travel: a note-on becomes 144 and a note-off (or a
// note-on of velocity 0, as many keyboards send) becomes 128, whatever the channel,
// since the piano understands channel 1 only. Every note is moved by the transposition
// and sent as moved, even past MIDI's 127, since the piano's top keys lie there (key 88
// is note 131). A note that falls on no key of the piano (below 44 or above 131) is
// dropped.
class NoteTranslator {
public:
    static constexpr int kNoteOn = 144;
    static constexpr int kNoteOff = 128;
    // The piano plays key = note - 43 and its middle C is key 40: a keyboard's middle C
    // (note 60) moved by 23 plays it.
    static constexpr int kDefaultTranspose = 23;
    static constexpr int kLowestKeyNote = 44;    // key 1
    static constexpr int kHighestKeyNote = 131;  // key 88

    explicit NoteTranslator(int transpose = kDefaultTranspose) : transpose_(transpose) {}

    std::optional<std::string> translate(const std::uint8_t* bytes, std::size_t size) const;

    int transpose() const { return transpose_; }

private:
    int transpose_;
};

}  // namespace keylink
