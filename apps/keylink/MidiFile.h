#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace keylink {

// The channel messages of a standard MIDI file, every track merged, in time order, with
// their times in seconds from the start (the file's tempo map applied). Meta events and
// system exclusive messages are left out.
class MidiFile {
public:
    struct Event {
        double seconds;
        std::vector<std::uint8_t> bytes;
    };

    // Throws std::runtime_error naming the file when it cannot be read or is not a whole
    // standard MIDI file.
    static MidiFile load(const std::filesystem::path& path);
    // The same for a file's bytes; `name` names it in the error.
    static MidiFile read(const std::vector<std::uint8_t>& bytes, const std::string& name);

    const std::vector<Event>& events() const { return events_; }
    double lengthSeconds() const { return events_.empty() ? 0 : events_.back().seconds; }

private:
    std::vector<Event> events_;
};

}  // namespace keylink
