#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keylink {

// Walks a standard MIDI file's chunks and every event of its tracks, so that a damaged
// file is refused before the MIDI library reads it (which stops the program on some).
// Nothing when the file is whole; otherwise what is wrong with it, to follow "it": "ends
// inside an event of track 1".
std::optional<std::string> midiFileFault(const std::vector<std::uint8_t>& bytes);

}  // namespace keylink
