/*
 * Decides whether an archive may be unpacked into a folder, and turns each way it can go wrong
 * into one outcome with a reason. Control passes through gates in a fixed order: open the file,
 * ask the reader for a refusal, compare signature versions, extract. A gate that stops the work
 * returns its result at once, so extraction is reached only when the earlier gates let the archive
 * through. One set of options carries limits, filter and stop flag through the refusal check, the
 * extraction and the later search for damage, so that they judge the same entries.
 */
#include "launcher/ArchiveUnpacker.h"

#include <optional>
#include <span>
#include <string>

#include "platform/core/Error.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/ZipEntryName.h"
#include "platform/io/ZipReader.h"

namespace launcher {
namespace {

// Reads every wanted entry through its checks without writing anything; the reason of the
// first damaged one, if any.
std::optional<std::string> damage(const platform::ZipReader& archive, const platform::ZipReader::Extraction& options) {
    try {
        for (std::size_t i = 0; i < archive.entryCount(); ++i) {
            // Uses the extraction's own filter, so that damage in an entry that would not have
            // been written does not count.
            if (options.wanted && !options.wanted(archive.name(i))) continue;
            if (archive.isDirectory(i)) continue;
            // The sink throws the bytes away: the read is made only for the Error it may raise.
            archive.read(i, options.limits.maxEntryBytes, [](std::span<const std::uint8_t>) {});
        }
    } catch (const platform::Error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// The first module signature of the archive that names another version than `version`,
// as a reason; signatures that do not read as module signatures are left to the check
// made before a module runs.
std::optional<std::string> otherVersion(const platform::ZipReader& archive, std::uint32_t version) {
    constexpr std::uint64_t kLargestSignature = 4096;
    for (std::size_t i = 0; i < archive.entryCount(); ++i) {
        const std::string name = archive.name(i);
        // The size test comes first because size() - 4 would wrap around for a shorter name. The
        // comparison minds case: "a.sig" is read, "a.SIG" is not.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".sig") != 0 || archive.isDirectory(i)) continue;
        std::string text;
        try {
            archive.read(i, kLargestSignature, [&text](std::span<const std::uint8_t> part) {
                text.append(reinterpret_cast<const char*>(part.data()), part.size());
            });
        } catch (const platform::Error&) {
            // A signature that cannot be read counts as no mismatch, and the search goes on with
            // the next entry.
            continue;
        }
        const auto claim = platform::ModuleSignature::read(text);
        // Newer is refused as well as older: for version 7, claims of 6 and 8 both return a
        // reason.
        if (claim && claim->version != version)
            return name + " signs " + claim->name + " of version " + std::to_string(claim->version) +
                   ", not of the version " + std::to_string(version) + " it arrives in";
    }
    return std::nullopt;
}

}  // namespace

ArchiveUnpacker::Result ArchiveUnpacker::unpack(const platform::ZipReader& archive,
                                                const std::filesystem::path& documents,
                                                const platform::ZipLimits& limits, const std::atomic<bool>* stop,
                                                std::optional<std::uint32_t> moduleVersion) {
    platform::ZipReader::Extraction options;
    options.limits = limits;
    // A dot anywhere in the name is enough, and a file called "readme" is left out.
    options.wanted = [](std::string_view name) {
        return name.find('.') != std::string_view::npos && !platform::ZipEntryName::isFolder(name);
    };
    options.stop = stop;
    Result result;
    try {
        if (const auto refused = archive.refusal(documents, options)) {
            using Kind = platform::ZipReader::Refusal::Kind;
            // Every kind except UnsafeName becomes TooLarge, so a kind added to Refusal would be
            // reported as TooLarge until it is given its own case here.
            result.outcome = refused->kind == Kind::UnsafeName ? Result::Outcome::UnsafeName : Result::Outcome::TooLarge;
            result.reason = refused->reason;
            return result;
        }
        // Runs before extractAll because a wrong version must be found while the files on disk are
        // still untouched. Without moduleVersion no signature is read.
        if (const auto other = moduleVersion ? otherVersion(archive, *moduleVersion) : std::nullopt) {
            result.outcome = Result::Outcome::WrongVersion;
            result.reason = *other;
            return result;
        }
        result.written = archive.extractAll(documents, options);
    } catch (const platform::Error& e) {
        // The extraction does not say whether the archive or the disk failed; reading the
        // entries again without writing tells, and costs only on this path.
        const auto damaged = (stop && stop->load()) ? std::nullopt : damage(archive, options);
        // Once stop is set the second reading is skipped, and the outcome is Failed with the first
        // Error's text.
        result.outcome = damaged ? Result::Outcome::Damaged : Result::Outcome::Failed;
        result.reason = damaged ? *damaged : e.what();
    }
    return result;
}

ArchiveUnpacker::Result ArchiveUnpacker::unpackFile(const std::filesystem::path& archive,
                                                    const std::filesystem::path& documents,
                                                    const platform::ZipLimits& limits, const std::atomic<bool>* stop,
                                                    const std::function<void()>& onOpened,
                                                    std::optional<std::uint32_t> moduleVersion) {
    // The optional lets the try cover the opening alone, so NotAnArchive can only come from there.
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
    return unpack(*reader, documents, limits, stop, moduleVersion);
}

}  // namespace launcher
