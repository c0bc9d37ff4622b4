#include "launcher/ArchiveUnpacker.h"

#include <optional>

#include "platform/core/Error.h"
#include "platform/io/ZipEntryName.h"
#include "platform/io/ZipReader.h"

namespace launcher {

ArchiveUnpacker::Result ArchiveUnpacker::unpack(const platform::ZipReader& archive,
                                                const std::filesystem::path& documents,
                                                const platform::ZipLimits& limits, const std::atomic<bool>* stop) {
    platform::ZipReader::Extraction options;
    options.limits = limits;
    options.wanted = [](std::string_view name) {
        return name.find('.') != std::string_view::npos && !platform::ZipEntryName::isFolder(name);
    };
    options.stop = stop;
    Result result;
    if (const auto refused = archive.refusal(documents, options)) {
        using Kind = platform::ZipReader::Refusal::Kind;
        result.outcome = refused->kind == Kind::UnsafeName ? Result::Outcome::UnsafeName : Result::Outcome::TooLarge;
        result.reason = refused->reason;
        return result;
    }
    try {
        result.written = archive.extractAll(documents, options);
    } catch (const platform::Error& e) {
        result.outcome = Result::Outcome::Failed;
        result.reason = e.what();
    }
    return result;
}

ArchiveUnpacker::Result ArchiveUnpacker::unpackFile(const std::filesystem::path& archive,
                                                    const std::filesystem::path& documents,
                                                    const platform::ZipLimits& limits, const std::atomic<bool>* stop,
                                                    const std::function<void()>& onOpened) {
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
