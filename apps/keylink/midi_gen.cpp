// midi-gen: writes the standard MIDI files the build and the demos need.
//   midi-gen tune FILE           the opening of Beethoven's "Ode to Joy" (public domain)
//   midi-gen note N SECONDS FILE one piano note N (MIDI number), held for SECONDS
#include <cstdlib>
#include <iostream>
#include <string>

#include "MidiFileWriter.h"

namespace {

void writeTune(const std::string& path) {
    // Quarter notes at 150 beats a minute; 0 is a rest of one beat, and a negative number
    // lengthens the previous pitch by one beat.
    const int melody[] = {64, 64, 65, 67, 67, 65, 64, 62, 60, 60, 62, 64, 64, -1, 62, 62, 0,
                          64, 64, 65, 67, 67, 65, 64, 62, 60, 60, 62, 64, 62, -1, 60, 60};
    constexpr double beat = 0.4;
    keylink::MidiFileWriter writer;
    double at = 0;
    for (std::size_t i = 0; i < std::size(melody); ++i) {
        int beats = 1;
        while (i + beats < std::size(melody) && melody[i + beats] < 0) ++beats;
        if (melody[i] > 0) writer.addNote(melody[i], at, beats * beat * 0.9, 96);
        at += beats * beat;
        i += std::size_t(beats - 1);
    }
    writer.save(path);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string what = argc > 1 ? argv[1] : "";
        if (what == "tune" && argc == 3) {
            writeTune(argv[2]);
            return 0;
        }
        if (what == "note" && argc == 5) {
            keylink::MidiFileWriter writer;
            writer.addNote(std::atoi(argv[2]), 0, std::atof(argv[3]), 100);
            writer.save(argv[4]);
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "midi-gen: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "usage: midi-gen tune FILE | midi-gen note N SECONDS FILE\n";
    return 2;
}
