// Zlib::inflate on any bytes: an Error or the data; and deflate-then-inflate gives the input back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/io/Zlib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const std::span<const std::uint8_t> input(data, size);
    try {
        (void)platform::Zlib::inflate(input);
    } catch (const platform::Error&) {
    }
    // A small limit must hold as well as the default one.
    try {
        const platform::Bytes limited = platform::Zlib::inflate(input, 64);
        fuzzing::require(limited.size() <= 64, "inflation stops at maxOutput");
    } catch (const platform::Error&) {
    }

    const int level = size == 0 ? -1 : int(data[0] % 11) - 1;
    const platform::Bytes packed = platform::Zlib::deflate(input, level);
    try {
        const platform::Bytes unpacked = platform::Zlib::inflate(packed);
        fuzzing::require(platform::Bytes(data, data + size) == unpacked, "deflate then inflate gives the data back");
    } catch (const platform::Error& e) {
        fuzzing::fail(std::string("deflated data does not inflate: ") + e.what());
    }
    return 0;
}
