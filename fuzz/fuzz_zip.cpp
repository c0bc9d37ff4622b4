// ZipReader::openBytes on any bytes, then every entry read: Errors, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/io/ZipEntryName.h"
#include "platform/io/ZipReader.h"

namespace {

// The extraction check: a name it accepts stands for a path inside the target folder.
void requireInside(const std::string& name) {
    const std::filesystem::path target = "/nonexistent-fuzz-target";
    const auto resolved = platform::ZipEntryName::resolve(target, name);
    if (!resolved) return;
    fuzzing::require(platform::ZipEntryName::safe(name), "only safe names resolve");
    const std::string path = resolved->lexically_normal().string();
    fuzzing::require(path.rfind(target.string() + "/", 0) == 0, "a resolved entry lies inside the target");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    std::optional<platform::ZipReader> reader;
    try {
        reader.emplace(platform::ZipReader::openBytes(fuzzing::bytesOf(data, size)));
    } catch (const platform::Error&) {
        return 0;
    }
    const std::size_t count = reader->entryCount();
    for (std::size_t i = 0; i < count; ++i) {
        try {
            const std::string name = reader->name(i);
            (void)reader->isDirectory(i);
            const std::uint64_t stated = reader->size(i);
            (void)reader->find(name);
            requireInside(name);
            const platform::Bytes content = reader->content(i);
            fuzzing::require(content.size() == stated, "an entry read in full has its stated size");
        } catch (const platform::Error&) {
        }
    }
    try {
        (void)reader->content(count);
        fuzzing::fail("an index past the last entry is refused");
    } catch (const platform::Error&) {
    }
    return 0;
}
