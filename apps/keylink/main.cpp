// keylink: the key link service of a teacher's device. Listens on 127.0.0.1 for the
// piano, and relays note presses and releases to it as text lines, from a live MIDI
// keyboard, a MIDI file played in real time, or lines typed on standard input.
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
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
void logLine(const std::string& line) {
    std::lock_guard lock(logMutex);
    platform::trace("[keylink] " + line);
}

// The defaults quoted in these texts are help only. The values in force are the fallbacks main
// passes to numberOption, so a changed default has to be changed in both places.
void declareOptions(platform::ProgramOptions& options) {
    options.addFlag("--list", "name the live MIDI input ports and quit");
    options.addValueOption("--port", "NAME|INDEX", "relay a live MIDI input port");
    options.addValueOption("--play", "FILE.mid", "play a standard MIDI file in real time once a piano is there");
    options.addValueOption("--tempo", "FACTOR", "speed of --play: 2 is twice as fast (default 1)");
    options.addFlag("--stdin", "relay typed lines \"status,note,velocity\" (\"144,60,100\") once a piano is there");
    options.addValueOption("--transpose", "N", "semitones added to every note (default 23: middle C plays the piano's middle C)");
    options.addValueOption("--listen-port", "PORT", "port on 127.0.0.1 to listen on (default 60881)");
}

// A number option's value, checked before any work starts: the value, or a message that
// names the option and says what it takes (the first wrong option's, when several are).
struct NumberOption {
    const char* name;
    double fallback;
    double lowest, highest;
    bool whole;
    const char* takes;  // "a number above 0"

    std::optional<double> read(const platform::ProgramOptions& options, std::string& error) const {
        const auto text = options.value(name);
        if (!text) return fallback;
        double value = 0;
        const auto [end, failed] = std::from_chars(text->data(), text->data() + text->size(), value);
        const bool number = !text->empty() && failed == std::errc() && end == text->data() + text->size() &&
                            std::isfinite(value);
        if (number && value >= lowest && value <= highest && (!whole || value == std::trunc(value))) return value;
        if (error.empty()) error = std::string(name) + " takes " + takes + ", not '" + *text + "'";
        return std::nullopt;
    }
};

constexpr double kLongest = std::numeric_limits<double>::max();
const NumberOption kTempo{"--tempo", 1, std::numeric_limits<double>::min(), kLongest, false, "a number above 0"};
const NumberOption kTranspose{"--transpose", keylink::NoteTranslator::kDefaultTranspose, -127, 127, true,
                              "a whole number of semitones from -127 to 127"};
const NumberOption kListenPort{"--listen-port", keylink::LinkServer::kDefaultPort, 0, 65535, true,
                               "a port number from 0 to 65535"};

int listPorts() {
    try {
        MidiPortSource source;
        const auto names = source.portNames();
        if (names.empty()) std::cout << "no MIDI input ports\n";
        // The index printed here can be given to --port, but MidiPortSource::open tries names
        // first: "2" picks a port whose name contains a 2 before it picks index 2.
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
            logLine("stopping on " + platform::StopSignals::name(signal));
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

    std::string error;
    const auto tempo = kTempo.read(options, error);
    const auto transpose = kTranspose.read(options, error);
    const auto port = kListenPort.read(options, error);
    if (!tempo || !transpose || !port) {
        std::cerr << "keylink: " << error << "\n";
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
        keylink::LinkServer server(int(*port), logLine);
        logLine("listening on 127.0.0.1:" + std::to_string(server.port()));
        const keylink::NoteTranslator translator{int(*transpose)};
        const keylink::MidiSink relay = [&](const std::uint8_t* bytes, std::size_t size) {
            if (const auto message = translator.translate(bytes, size)) server.send(*message);
        };

        std::unique_ptr<MidiPortSource> live;
        if (portName) {
            try {
                live = std::make_unique<MidiPortSource>();
                logLine("relaying the MIDI input port \"" + live->open(*portName, relay) + "\"");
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
                logLine("waiting for a piano");
                while (!stop && !server.waitForPiano(std::chrono::milliseconds(50))) {}
                // The file's clock starts when the piano greeted, however late this thread wakes.
                const auto greeted = server.firstGreeting().value_or(std::chrono::steady_clock::now());
                if (tune && !stop && playInRealTime(*tune, *tempo, relay, stop, greeted))
                    logLine("played " + *playPath);
                const auto refused = [](const std::string& line) { logLine("not a MIDI line: " + line); };
                if (typed && !stop) keylink::readTypedLines(0, relay, refused, stop);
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
