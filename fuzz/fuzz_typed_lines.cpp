// keylink's reader of typed lines ("144,60,100") with any bytes on its input, through the
// translation to the key link's messages: every line relayed is one the piano reads.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "NoteTranslator.h"
#include "TypedLineReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    // The input as a file the reader reads to its end, a piece at a time.
    static const int input = ::memfd_create("typed", MFD_CLOEXEC);
    fuzzing::require(input >= 0 && ::ftruncate(input, 0) == 0 && ::lseek(input, 0, SEEK_SET) == 0, "a memory file");
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = ::write(input, data + written, size - written);
        fuzzing::require(n > 0, "the input is written");
        written += std::size_t(n);
    }
    ::lseek(input, 0, SEEK_SET);
    const keylink::NoteTranslator translator;
    const keylink::MidiSink relay = [&](const std::uint8_t* bytes, std::size_t length) {
        if (const auto message = translator.translate(bytes, length))
            fuzzing::require(message->size() <= 16 && message->back() == '\n', "a key link line");
    };
    std::size_t refusedBytes = 0;
    const std::atomic<bool> stop = false;
    keylink::readTypedLines(
        input, relay, [&](const std::string& line) { refusedBytes += line.size(); }, stop);
    fuzzing::require(refusedBytes <= size + 64, "a refused line is shown by its start");
    return 0;
}
