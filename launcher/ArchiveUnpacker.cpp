/*
 * Unpacks a zip archive into a folder and sorts whatever goes wrong into an outcome with a reason.
 * unpackFile opens the archive and hands it to unpack, which first asks the reader whether it
 * would refuse any entry and only then extracts. If extraction raises an Error, the entries are
 * read a second time without writing, to tell a damaged archive from a failure to write. The same
 * options, with their limits, name filter and stop flag, go to the refusal check, the extraction
 * and the second reading.
 */
#include "launcher/ArchiveUnpacker.h"

#include <optional>
#include <span>
#include <string>

#include "platform/core/Error.h"
#include "platform/io/ZipEntryName.h"
#include "platform/io/ZipReader.h"

namespace launcher {
namespace {

// Reads every wanted entry through its checks without writing anything; the reason of the
// first damaged one, if any.
std::optional<std::string> damage(const platform::ZipReader& archive, const platform::ZipReader::Extraction& options) {
    try {
        for (std::size_t i = 0; i < archive.entryCount(); ++i) {
            // The same filter as the extraction uses, so a damaged entry that would have been
            // skipped is not blamed for the failure.
            if (options.wanted && !options.wanted(archive.name(i))) continue;
            if (archive.isDirectory(i)) continue;
            // The pieces are thrown away; what matters is whether read raises an Error on the way,
            // which the catch turns into the reason.
            archive.read(i, options.limits.maxEntryBytes, [](std::span<const std::uint8_t>) {});
        }
    } catch (const platform::Error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace

ArchiveUnpacker::Result ArchiveUnpacker::unpack(const platform::ZipReader& archive,
                                                const std::filesystem::path& documents,
                                                const platform::ZipLimits& limits, const std::atomic<bool>* stop) {
    platform::ZipReader::Extraction options;
    options.limits = limits;
    // The dot may stand anywhere in the path: "v1.2/readme" is taken while "docs/readme" is
    // skipped.
    options.wanted = [](std::string_view name) {
        return name.find('.') != std::string_view::npos && !platform::ZipEntryName::isFolder(name);
    };
    options.stop = stop;
    Result result;
    try {
        if (const auto refused = archive.refusal(documents, options)) {
            using Kind = platform::ZipReader::Refusal::Kind;
            // Every kind of refusal other than UnsafeName is reported as TooLarge, so a new kind
            // needs its own case here.
            result.outcome = refused->kind == Kind::UnsafeName ? Result::Outcome::UnsafeName : Result::Outcome::TooLarge;
            result.reason = refused->reason;
            return result;
        }
        // If this raises an Error the assignment does not happen, and written stays 0.
        result.written = archive.extractAll(documents, options);
    } catch (const platform::Error& e) {
        // The extraction does not say whether the archive or the disk failed; reading the
        // entries again without writing tells, and costs only on this path.
        const auto damaged = (stop && stop->load()) ? std::nullopt : damage(archive, options);
        // A stopped run skips the second reading and therefore ends as Failed, with the
        // extraction's own message as its reason.
        result.outcome = damaged ? Result::Outcome::Damaged : Result::Outcome::Failed;
        result.reason = damaged ? *damaged : e.what();
    }
    return result;
}

ArchiveUnpacker::Result ArchiveUnpacker::unpackFile(const std::filesystem::path& archive,
                                                    const std::filesystem::path& documents,
                                                    const platform::ZipLimits& limits, const std::atomic<bool>* stop,
                                                    const std::function<void()>& onOpened) {
    // Held in an optional so that the reader outlives the try block, which covers opening alone;
    // Errors raised later are not mistaken for NotAnArchive.
    std::optional<platform::ZipReader> reader;
    try {
        reader.emplace(platform::ZipReader::openFile(archive));
    } catch (const platform::Error& e) {
        Result result;
        result.outcome = Result::Outcome::NotAnArchive;
        result.reason = e.what();
        return result;
    }
    if (onOpened) onOpened();
    return unpack(*reader, documents, limits, stop);
}

}  // namespace launcher
