#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Value.h"

// Shared by every fuzz target: quiet logging, no way out to the network, and the input in
// the forms the readers take.
namespace fuzzing {

// Once per process: trace() lines go nowhere (a reader that logs every input would spend
// the run writing to the terminal), and every HTTP transfer not aimed at the loopback
// goes to a closed local port, so no input can make a target reach a real server.
// Also makes GLib's critical warnings fatal: pango and cairo report a caller's fault
// (an index past the text, say) that way and carry on, where it must count as a crash.
void setUpProcess();

// Lays out and draws one text field, so that fontconfig and pango fill their process-wide
// caches before the first input (LeakSanitizer would take them for a leak of that input).
// For LLVMFuzzerInitialize of targets that draw text.
void warmUpText();

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline platform::Bytes bytesOf(const std::uint8_t* data, std::size_t size) { return {data, data + size}; }

// A broken invariant of a reader: stops the run with a stack trace, as a crash would.
[[noreturn]] void fail(std::string_view what);

inline void require(bool holds, std::string_view what) {
    if (!holds) fail(what);
}

}  // namespace fuzzing
