/*
 * Wraps an RtMidi input: the constructor makes sure a MIDI system answers, open() picks a port by
 * name or number, and deliver() passes each incoming message to the sink. Failures leave as
 * std::runtime_error with a text for the user.
 */
#include "MidiPortSource.h"

#include <rtmidi/RtMidi.h>

#include <charconv>
#include <optional>
#include <stdexcept>

namespace keylink {
namespace {

// RtMidi reports errors through a callback or by printing them; ours turns them into
// exceptions that keylink reports in its own words.
void raise(RtMidiError::Type, const std::string& text, void*) { throw std::runtime_error(text); }

std::optional<unsigned> indexOf(const std::string& text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "2" gives 2, while "2x", "-1" and an empty text give
    // nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

MidiPortSource::MidiPortSource() {
    try {
        input_ = std::make_unique<RtMidiIn>(RtMidi::UNSPECIFIED, "keylink");
        input_->setErrorCallback(&raise, nullptr);
        input_->getPortCount();  // a MIDI system that is not there fails here at the latest
    } catch (const std::exception& e) {  // RtMidiError is one
        input_.reset();
        throw std::runtime_error(std::string("no live MIDI input on this machine (") + e.what() +
                                 "); is the ALSA sequencer there (/dev/snd/seq, module snd-seq) or JACK running?");
    }
}

MidiPortSource::~MidiPortSource() = default;

std::vector<std::string> MidiPortSource::portNames() {
    std::vector<std::string> names;
    const unsigned count = input_->getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(input_->getPortName(i));
    return names;
}

std::string MidiPortSource::open(const std::string& nameOrIndex, MidiSink sink) {
    const std::vector<std::string> names = portNames();
    std::optional<unsigned> chosen;
    // Tried in order: the exact name, the first name containing the text, then the number. With
    // ports "Pad" and "Piano 0", the text "0" therefore opens "Piano 0", not port 0.
    for (unsigned i = 0; i < names.size() && !chosen; ++i)
        if (names[i] == nameOrIndex) chosen = i;
    for (unsigned i = 0; i < names.size() && !chosen; ++i)
        if (names[i].find(nameOrIndex) != std::string::npos) chosen = i;
    if (!chosen) {
        const auto index = indexOf(nameOrIndex);
        if (index && *index < names.size()) chosen = index;
    }
    if (!chosen) {
        std::string list;
        for (unsigned i = 0; i < names.size(); ++i) list += "\n  " + std::to_string(i) + ": " + names[i];
        throw std::runtime_error("no MIDI input port \"" + nameOrIndex + "\"; the ports are:" +
                                 (names.empty() ? std::string(" none") : list));
    }
    // Sink and callback are set before the port opens, so the first message already finds them.
    // RtMidi keeps the raw pointer, so this object must stay where it is while the port is open.
    sink_ = std::move(sink);
    input_->setCallback(&MidiPortSource::deliver, this);
    input_->openPort(*chosen, "keylink in");
    return names[*chosen];
}

// RtMidi takes a plain function, so the object comes back through the user pointer. It calls this
// on its own input thread, and the sink runs there too.
void MidiPortSource::deliver(double, std::vector<unsigned char>* message, void* self) {
    auto* source = static_cast<MidiPortSource*>(self);
    if (message && !message->empty()) source->sink_(message->data(), message->size());
}

}  // namespace keylink
