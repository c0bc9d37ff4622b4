// keylink: the key link service of a teacher's device. Listens on 127.0.0.1 for the
// piano, and relays note presses and releases to it as text lines, from a live MIDI
// keyboard, a MIDI file played in real time, or lines typed on standard input.
#include <charconv>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "LinkServer.h"
#include "MidiFile.h"
#include "MidiFilePlayer.h"
#include "MidiPortSource.h"
#include "NoteTranslator.h"
#include "TypedLineReader.h"
#include "platform/core/Error.h"
#include "platform/core/FileLogSink.h"
#include "platform/core/Log.h"
#include "platform/core/StopSignals.h"
#include "platform/host/ProgramOptions.h"

namespace {

using keylink::MidiPortSource;

std::mutex logMutex;

// The debug log is written from the sources' threads as well.
void log(const std::string& line) {
    std::lock_guard lock(logMutex);
    platform::trace("[keylink] " + line);
}

void declareOptions(platform::ProgramOptions& options) {
    options.addFlag("--list", "name the live MIDI input ports and quit");
    options.addValueOption("--port", "NAME|INDEX", "relay a live MIDI input port");
    options.addValueOption("--play", "FILE.mid", "play a standard MIDI file in real time once a piano is there");
    options.addValueOption("--tempo", "FACTOR", "speed of --play: 2 is twice as fast (default 1)");
    options.addFlag("--stdin", "relay typed lines \"status,note,velocity\" (\"144,60,100\") once a piano is there");
    options.addValueOption("--transpose", "N", "semitones added to every note (default 23: middle C plays the piano's middle C)");
    options.addValueOption("--listen-port", "PORT", "port on 127.0.0.1 to listen on (default 60881)");
}

std::optional<double> numberOption(const platform::ProgramOptions& options, const char* name, double fallback) {
    const auto text = options.value(name);
    if (!text) return fallback;
    double value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (text->empty() || error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

int listPorts() {
    try {
        MidiPortSource source;
        const auto names = source.portNames();
        if (names.empty()) std::cout << "no MIDI input ports\n";
        for (std::size_t i = 0; i < names.size(); ++i) std::cout << i << ": " << names[i] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "keylink: " << e.what() << "\n";
        return 1;
    }
}

// Waits for SIGTERM, SIGINT or SIGHUP (blocked in every thread), for the sources to
// finish, or for the run time to pass.
void waitForEnd(const std::atomic<bool>& finished, std::optional<std::int64_t> runForMs) {
    const auto start = std::chrono::steady_clock::now();
    while (!finished) {
        if (const int signal = platform::StopSignals::wait(std::chrono::milliseconds(20))) {
            log("stopping on " + platform::StopSignals::name(signal));
            return;
        }
        if (runForMs && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(*runForMs)) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Signals are taken by waitForEnd; every thread made from here on inherits the mask.
    platform::StopSignals::block();

    platform::ProgramOptions options("keylink");
    declareOptions(options);
    options.parseOrExit(argc, argv);
    if (options.flag("--list")) return listPorts();

    const auto tempo = numberOption(options, "--tempo", 1);
    const auto transpose = numberOption(options, "--transpose", keylink::NoteTranslator::kDefaultTranspose);
    const auto port = numberOption(options, "--listen-port", keylink::LinkServer::kDefaultPort);
    if (!tempo || *tempo <= 0 || !transpose || *transpose != int(*transpose) || !port || *port < 0 ||
        *port > 65535 || *port != int(*port)) {
        std::cerr << "keylink: --tempo takes a number above 0, --transpose a whole number, --listen-port a port\n"
                  << options.usage();
        return 2;
    }
    const auto playPath = options.value("--play");
    const auto portName = options.value("--port");
    const bool typed = options.flag("--stdin");
    if (!playPath && !portName && !typed) {
        std::cerr << "keylink: give a source: --port, --play or --stdin\n" << options.usage();
        return 2;
    }
    std::optional<keylink::MidiFile> tune;
    try {
        if (playPath) tune = keylink::MidiFile::load(*playPath);
    } catch (const std::exception& e) {
        std::cerr << "keylink: " << e.what() << "\n";
        return 2;
    }

    try {
        // The --log file takes the debug log for the whole run, teardown included.
        if (const auto path = options.logPath())
            platform::Log::setSink(std::make_shared<platform::FileLogSink>(*path));
        keylink::LinkServer server(int(*port), log);
        log("listening on 127.0.0.1:" + std::to_string(server.port()));
        const keylink::NoteTranslator translator{int(*transpose)};
        const keylink::MidiSink relay = [&](const std::uint8_t* bytes, std::size_t size) {
            if (const auto message = translator.translate(bytes, size)) server.send(*message);
        };

        std::unique_ptr<MidiPortSource> live;
        if (portName) {
            try {
                live = std::make_unique<MidiPortSource>();
                log("relaying the MIDI input port \"" + live->open(*portName, relay) + "\"");
            } catch (const std::exception& e) {
                std::cerr << "keylink: " << e.what() << "\n";
                if (!tune && !typed) return 1;
                live.reset();
            }
        }

        std::atomic<bool> stop = false, finished = false;
        std::thread finite;
        if (tune || typed) {
            finite = std::thread([&] {
                log("waiting for a piano");
                while (!stop && !server.waitForPiano(std::chrono::milliseconds(50))) {}
                if (tune && playInRealTime(*tune, *tempo, relay, stop)) log("played " + *playPath);
                if (typed && !stop)
                    keylink::readTypedLines(0, relay, [](const std::string& line) { log("not a MIDI line: " + line); }, stop);
                finished = !live;
            });
        }
        waitForEnd(finished, options.runForMs());
        stop = true;
        if (finite.joinable()) finite.join();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "keylink: " << e.what() << "\n";
        return 1;
    }
}
