// midi-gen: writes the standard MIDI files the build and the demos need.
//   midi-gen tune FILE           the opening of Beethoven's "Ode to Joy" (public domain)
//   midi-gen note N SECONDS FILE one piano note N (MIDI number), held for SECONDS
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MidiFileWriter.h"

namespace {

constexpr const char* kUsage =
    "usage: midi-gen tune FILE | midi-gen note N SECONDS FILE\n"
    "  tune FILE            the opening of \"Ode to Joy\"\n"
    "  note N SECONDS FILE  one piano note N (a MIDI number from 0 to 127), held for SECONDS (above 0, at most 3600)\n";
constexpr double kLongestNote = 3600;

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

std::optional<double> numberOf(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int refuse(const std::string& why) {
    std::cerr << "midi-gen: " << why << "\n" << kUsage;
    return 2;
}

// Every argument is checked before a file is written.
int writeNote(const std::vector<std::string>& args) {
    const auto note = numberOf(args[1]);
    if (!note || *note < 0 || *note > 127 || *note != std::trunc(*note))
        return refuse("the note takes a MIDI number from 0 to 127, not '" + args[1] + "'");
    const auto seconds = numberOf(args[2]);
    if (!seconds || *seconds <= 0 || *seconds > kLongestNote)
        return refuse("the note's length takes seconds above 0, at most 3600, not '" + args[2] + "'");
    if (args[3].empty()) return refuse("the note needs a file to write");
    keylink::MidiFileWriter writer;
    writer.addNote(int(*note), 0, *seconds, 100);
    writer.save(args[3]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    try {
        if (args.size() == 2 && args[0] == "tune") {
            if (args[1].empty()) return refuse("the tune needs a file to write");
            writeTune(args[1]);
            return 0;
        }
        if (args.size() == 4 && args[0] == "note") return writeNote(args);
    } catch (const std::exception& e) {
        std::cerr << "midi-gen: " << e.what() << "\n";
        return 1;
    }
    if (args.empty()) return refuse("say what to write");
    if (args[0] != "tune" && args[0] != "note") return refuse("'" + args[0] + "' is nothing midi-gen writes");
    return refuse(args[0] + " takes " + (args[0] == "tune" ? "FILE" : "N SECONDS FILE"));
}
