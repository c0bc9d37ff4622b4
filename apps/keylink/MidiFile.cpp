#include "MidiFile.h"

#include <smf.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>

#include "MidiFileCheck.h"

namespace keylink {
namespace {

struct SmfDeleter {
    void operator()(smf_t* smf) const { smf_delete(smf); }
};

[[noreturn]] void damaged(const std::string& name, const std::string& why) {
    throw std::runtime_error(name + " is not a whole standard MIDI file: it " + why);
}

}  // namespace

MidiFile MidiFile::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return read(bytes, path.string());
}

MidiFile MidiFile::read(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    // libsmf reads a file that ends early as long as its header does, and stops the
    // program on some damaged events: every event is checked before it sees them.
    if (const auto fault = midiFileFault(bytes)) damaged(name, *fault);
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max())) damaged(name, "is too large");
    std::unique_ptr<smf_t, SmfDeleter> smf(smf_load_from_memory(bytes.data(), int(bytes.size())));
    if (!smf) damaged(name, "has events that do not read");
    MidiFile file;
    while (smf_event_t* event = smf_get_next_event(smf.get())) {
        if (smf_event_is_metadata(event) || smf_event_is_sysex(event) || event->midi_buffer_length < 1) continue;
        file.events_.push_back({event->time_seconds,
                                {event->midi_buffer, event->midi_buffer + event->midi_buffer_length}});
    }
    // libsmf merges the tracks out of order for some odd files; what is played keeps time.
    std::stable_sort(file.events_.begin(), file.events_.end(),
                     [](const Event& a, const Event& b) { return a.seconds < b.seconds; });
    return file;
}

}  // namespace keylink
