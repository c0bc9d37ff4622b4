// ZipReader::openBytes on any bytes, then the entries read and checked for extraction
// under small limits, so that each input costs microseconds while bombs and lying headers
// still reach the size checks: Errors, never a crash.
#include <algorithm>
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

// 16 << 10 is 16384 bytes, the most that one entry may unpack to here.
constexpr std::uint64_t kEntryLimit = 16 << 10;
constexpr std::size_t kEntriesRead = 16;
const std::filesystem::path kTarget = "/nonexistent-fuzz-target";

// The extraction check: a name it accepts stands for a path inside the target folder.
void requireInside(const std::string& name) {
    const auto resolved = platform::ZipEntryName::resolve(kTarget, name);
    if (!resolved) return;
    fuzzing::require(platform::ZipEntryName::safe(name), "only safe names resolve");
    const std::string path = resolved->lexically_normal().string();
    // Normalising folds any ".." before the comparison, and the added slash keeps a sibling such
    // as "/nonexistent-fuzz-target2" from passing as inside.
    fuzzing::require(path.rfind(kTarget.string() + "/", 0) == 0, "a resolved entry lies inside the target");
}

// Errors from the name and size lookups are left to the caller's catch; those from reading content
// are caught here, so that the checks after them still run.
void readEntry(const platform::ZipReader& reader, std::size_t index, bool alsoStreamed) {
    const std::string name = reader.name(index);
    (void)reader.isDirectory(index);
    const std::uint64_t stated = reader.size(index);
    (void)reader.find(name);
    requireInside(name);
    std::optional<platform::Bytes> content;
    try {
        content = reader.content(index, kEntryLimit);
    } catch (const platform::Error&) {
    }
    // An empty optional means the read was refused, which is a valid outcome; the size checks
    // apply to entries that were read.
    if (content) {
        fuzzing::require(content->size() == stated, "an entry read in full has its stated size");
        fuzzing::require(stated <= kEntryLimit, "an entry over the limit is refused");
    }
    if (!alsoStreamed) return;
    std::uint64_t streamed = 0;
    try {
        reader.read(index, kEntryLimit, [&streamed](std::span<const std::uint8_t> piece) { streamed += piece.size(); });
    } catch (const platform::Error&) {
        return;
    }
    // Reached when streaming raised no Error, so the whole read must have succeeded too and given
    // the same number of bytes.
    fuzzing::require(content && streamed == content->size(), "streaming and reading whole agree");
}

// What extraction would refuse without writing: a refused archive really breaks a rule.
void checkRefusal(const platform::ZipReader& reader, std::size_t count) {
    platform::ZipReader::Extraction options;
    // The second limit, for the whole archive, is 4 * 16384 = 65536 bytes.
    options.limits = {kEntryLimit, 4 * kEntryLimit};
    const auto refusal = reader.refusal(kTarget, options);
    if (!refusal || refusal->kind != platform::ZipReader::Refusal::Kind::TooLarge) return;
    std::uint64_t total = 0;
    bool over = false;
    // Adds up the stated sizes to confirm the refusal independently. Five files of 16384 bytes
    // pass the entry limit one by one, but their total of 81920 is over 65536.
    for (std::size_t i = 0; i < count; ++i) {
        if (reader.isDirectory(i)) continue;
        total += reader.size(i);
        over = over || reader.size(i) > options.limits.maxEntryBytes;
    }
    fuzzing::require(over || total > options.limits.maxArchiveBytes, "a refusal for size names a real excess");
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
    for (std::size_t i = 0; i < std::min(count, kEntriesRead); ++i) {
        try {
            // Only the first entry is also streamed, so the others are not unpacked twice. An
            // Error ends the work on this entry and the loop goes on to the next.
            readEntry(*reader, i, i == 0);
        } catch (const platform::Error&) {
        }
    }
    // checkRefusal goes through every entry, so archives with more than 16 are left out to keep
    // the input cheap.
    if (count <= kEntriesRead) {
        try {
            checkRefusal(*reader, count);
        } catch (const platform::Error&) {
        }
    }
    // Valid indexes run from 0 to count - 1, so count is the first one past the end; in an empty
    // archive that is index 0.
    try {
        (void)reader->content(count);
        fuzzing::fail("an index past the last entry is refused");
    } catch (const platform::Error&) {
    }
    return 0;
}
