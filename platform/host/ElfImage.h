#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// Inside the runtime only (used by SharedObject): not part of its API.
// Checks that bytes are a complete shared object for this machine before they reach the
// dynamic linker. dlopen reads the headers but maps segments without checking them against
// the file's size, so a truncated file would crash the process on first touch (SIGBUS)
// instead of failing to load.
class ElfImage {
public:
    // What is wrong with the image, or nothing when it can be handed to dlopen.
    static std::optional<std::string> defect(std::span<const std::uint8_t> image);
};

}  // namespace platform
