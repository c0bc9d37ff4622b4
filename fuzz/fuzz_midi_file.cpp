// keylink's MIDI file reader with any bytes: a damaged file raises std::runtime_error; a
// whole one gives its channel messages in time order. The MIDI library must never stop
// the program.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "MidiFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

// libsmf reports what it refuses as GLib criticals and then fails the load, which the
// reader turns into an error: that is no crash.
void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpProcess();
    g_log_set_handler("libsmf", GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION), quiet,
                      nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const keylink::MidiFile file = keylink::MidiFile::read({data, data + size}, "fuzz.mid");
        double last = 0;
        for (const auto& event : file.events()) {
            fuzzing::require(!event.bytes.empty(), "an event has its bytes");
            fuzzing::require(event.seconds >= last, "events come in time order");
            last = event.seconds;
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
