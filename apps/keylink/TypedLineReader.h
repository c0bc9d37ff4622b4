#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "MidiSink.h"

namespace keylink {

// A typed MIDI message is a short line; a longer one is refused by its start.
constexpr std::size_t kMaxTypedLine = 1024;

// Reads typed MIDI lines ("144,60,100", see TypedLine) from a file descriptor until its
// end, handing each to the sink as it arrives. A line that is not a MIDI message goes to
// refused (one longer than kMaxTypedLine by its start). Returns false when stop became
// true first.
bool readTypedLines(int fd, const MidiSink& sink, const std::function<void(const std::string&)>& refused,
                    const std::atomic<bool>& stop);

}  // namespace keylink
