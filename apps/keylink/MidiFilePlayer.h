#pragma once

#include <atomic>
#include <chrono>

#include "MidiFile.h"
#include "MidiSink.h"

namespace keylink {

// Plays a MIDI file's events in real time into a sink: each event when its time, divided
// by the tempo factor (2 plays twice as fast), has passed since the start (by default
// now; a start already past sends what is due at once). Returns early, false, when stop
// becomes true.
bool playInRealTime(const MidiFile& file, double tempo, const MidiSink& sink, const std::atomic<bool>& stop,
                    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now());

}  // namespace keylink
