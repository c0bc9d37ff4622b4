/*
 * Loads a file in two passes: a walk over the raw chunks that refuses a damaged file, then libsmf,
 * which merges the tracks and times the events. The events are copied out, so the result does not
 * depend on libsmf's memory.
 */
#include "MidiFile.h"

#include <smf.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace keylink {
namespace {

struct SmfDeleter {
    void operator()(smf_t* smf) const { smf_delete(smf); }
};

// libsmf accepts a file that ends early as long as its header reads; a damaged file must
// be refused before anything is played, so the chunk lengths are checked first.
void checkChunks(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    int tracks = 0;
    while (at < bytes.size()) {
        // A chunk header is 4 letters and a 4-byte big-endian length; bytes 0 0 0 6 give 6, so the
        // next chunk starts 14 bytes further on.
        if (bytes.size() - at < 8) throw std::runtime_error("ends inside a chunk header");
        const std::uint32_t length = (std::uint32_t(bytes[at + 4]) << 24) | (bytes[at + 5] << 16) |
                                     (bytes[at + 6] << 8) | bytes[at + 7];
        if (at == 0 && std::string(bytes.begin(), bytes.begin() + 4) != "MThd")
            throw std::runtime_error("has no MIDI header");
        if (std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4) == "MTrk") ++tracks;
        // At least 8 bytes are left after the check above, so the subtraction cannot wrap below
        // zero.
        if (length > bytes.size() - at - 8) throw std::runtime_error("ends inside a chunk");
        at += 8 + length;
    }
    if (bytes.empty()) throw std::runtime_error("is empty");
    if (tracks == 0) throw std::runtime_error("has no track");
}

}  // namespace

MidiFile MidiFile::load(const std::filesystem::path& path) {
    try {
        checkChunks(path);
    } catch (const std::runtime_error& e) {
        // The messages thrown by the chunk checks are sentence endings, such as "has no track",
        // completed here.
        throw std::runtime_error(path.string() + " is not a whole standard MIDI file: it " + e.what());
    }
    std::unique_ptr<smf_t, SmfDeleter> smf(smf_load(path.c_str()));
    if (!smf) throw std::runtime_error(path.string() + " is not a whole standard MIDI file: its events do not read");
    MidiFile file;
    while (smf_event_t* event = smf_get_next_event(smf.get())) {
        if (smf_event_is_metadata(event) || smf_event_is_sysex(event) || event->midi_buffer_length < 1) continue;
        // The bytes belong to the smf object, which is deleted on return, so they are copied.
        file.events_.push_back({event->time_seconds,
                                {event->midi_buffer, event->midi_buffer + event->midi_buffer_length}});
    }
    return file;
}

}  // namespace keylink
