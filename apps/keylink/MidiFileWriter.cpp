#include "MidiFileWriter.h"

#include <smf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace keylink {
namespace {

struct SmfDeleter {
    void operator()(smf_t* smf) const { smf_delete(smf); }
};

}  // namespace

void MidiFileWriter::addNote(int note, double startSeconds, double lengthSeconds, int velocity) {
    // libsmf stops the program on a negative time and makes no event of a byte above 127.
    if (note < 0 || note > 127 || velocity < 0 || velocity > 127) throw std::invalid_argument("not a MIDI note");
    if (!std::isfinite(startSeconds) || !std::isfinite(lengthSeconds) || startSeconds < 0 || lengthSeconds < 0)
        throw std::invalid_argument("a note's time must be 0 or more seconds");
    notes_.push_back({note, startSeconds, lengthSeconds, velocity});
}

void MidiFileWriter::save(const std::filesystem::path& path) const {
    struct Timed {
        double seconds;
        int status, data1, data2;
    };
    std::vector<Timed> events{{0, 0xC0, program_, -1}};
    for (const Note& n : notes_) {
        events.push_back({n.start, 0x90, n.note, n.velocity});
        events.push_back({n.start + n.length, 0x80, n.note, 0});
    }
    // Events go into a track in time order; at one time the instrument comes first, then
    // releases, then presses, so a repeated note is released before it sounds again.
    auto rank = [](int status) { return status == 0xC0 ? 0 : status == 0x80 ? 1 : 2; };
    std::stable_sort(events.begin(), events.end(), [&](const Timed& a, const Timed& b) {
        return a.seconds < b.seconds || (a.seconds == b.seconds && rank(a.status) < rank(b.status));
    });
    std::unique_ptr<smf_t, SmfDeleter> smf(smf_new());
    if (smf_set_ppqn(smf.get(), 480) != 0) throw std::runtime_error("cannot set the MIDI file's resolution");
    smf_track_t* track = smf_track_new();
    smf_add_track(smf.get(), track);
    for (const Timed& e : events)
        smf_track_add_event_seconds(track, smf_event_new_from_bytes(e.status, e.data1, e.data2), e.seconds);
    if (smf_save(smf.get(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace keylink
