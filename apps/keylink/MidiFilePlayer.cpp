/*
 * Goes through the events in order on the calling thread, sleeping until each is due and looking
 * at stop before each one is sent.
 */
#include "MidiFilePlayer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace keylink {

bool playInRealTime(const MidiFile& file, double tempo, const MidiSink& sink, const std::atomic<bool>& stop,
                    std::chrono::steady_clock::time_point start) {
    using Clock = std::chrono::steady_clock;
    for (const MidiFile::Event& event : file.events()) {
        // Reckoned from the start, so late wakes do not add up: at tempo 2, an event at 3 seconds
        // is due after 1.5.
        const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(event.seconds / tempo));
        // Short sleeps, so that a stop is seen within a few milliseconds.
        while (Clock::now() < due) {
            if (stop) return false;
            std::this_thread::sleep_for(std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(5)));
        }
        // Events already due skip the loop above, so stop is tested here too.
        if (stop) return false;
        sink(event.bytes.data(), event.bytes.size());
    }
    return true;
}

}  // namespace keylink
