#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MidiSink.h"

class RtMidiIn;

namespace keylink {

// A live MIDI input port (ALSA sequencer or JACK, through RtMidi). Every message the port
// delivers goes to the sink on RtMidi's thread. Where the machine has no MIDI system the
// constructor says so in the std::runtime_error it throws.
class MidiPortSource {
public:
    MidiPortSource();
    ~MidiPortSource();

    std::vector<std::string> portNames();
    // Opens the port named exactly so, or else the port whose name contains the text, or
    // else the port of that index. Throws std::runtime_error listing the ports when none fits.
    std::string open(const std::string& nameOrIndex, MidiSink sink);

private:
    static void deliver(double, std::vector<unsigned char>* message, void* self);

    std::unique_ptr<RtMidiIn> input_;
    MidiSink sink_;
};

}  // namespace keylink
