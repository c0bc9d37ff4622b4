#pragma once

#include <filesystem>
#include <vector>

namespace keylink {

// Writes a one-track standard MIDI file of notes on channel 1, at 120 beats a minute, for
// the tunes and single notes that the build and the tests make.
class MidiFileWriter {
public:
    // Selects a General MIDI instrument (0: acoustic grand piano) at the start.
    void setProgram(int program) { program_ = program; }
    // Throws std::invalid_argument for a note or velocity outside 0 to 127, or a time that
    // is negative or not finite.
    void addNote(int note, double startSeconds, double lengthSeconds, int velocity = 100);
    // Throws std::runtime_error when the file cannot be written.
    void save(const std::filesystem::path& path) const;

private:
    struct Note {
        int note;
        double start;
        double length;
        int velocity;
    };
    int program_ = 0;
    std::vector<Note> notes_;
};

}  // namespace keylink
