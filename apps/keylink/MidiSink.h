#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace keylink {

// Where a source hands each MIDI message it reads, on the source's own thread.
using MidiSink = std::function<void(const std::uint8_t* bytes, std::size_t size)>;

}  // namespace keylink
