/*
 * Fills a temporary file, syncs it, renames it over the target and then syncs the folder. The
 * order matters: the data must be on the disk before the name leads to it, and the last sync makes
 * the rename itself durable.
 */
#include "platform/io/AtomicFile.h"

#include <fstream>
#include <vector>

#include "platform/core/Error.h"
#include "platform/io/TemporaryFile.h"

namespace platform {

void AtomicFile::write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    TemporaryFile temporary(path);
    temporary.keepModeOfTarget();
    temporary.writeAll(bytes);
    temporary.syncAndClose();
    temporary.renameOverTarget();
    TemporaryFile::syncFolder(temporary.target().parent_path());
}

void AtomicFile::copy(const std::filesystem::path& source, const std::filesystem::path& path) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw Error("cannot read " + source.string());
    TemporaryFile temporary(path);
    temporary.keepModeOfTarget();
    std::vector<std::uint8_t> piece(1 << 20);
    // The final read usually falls short and fails the stream, yet gcount() still counts its
    // bytes: 2.5 MiB arrives as 1 MiB, 1 MiB and 512 KiB.
    while (in) {
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        temporary.writeAll(std::span(piece.data(), static_cast<std::size_t>(in.gcount())));
    }
    // Reaching the end does not set the bad bit; a real read error does, and throwing here comes
    // before the rename.
    if (in.bad()) throw Error("cannot read " + source.string());
    temporary.syncAndClose();
    temporary.renameOverTarget();
    TemporaryFile::syncFolder(temporary.target().parent_path());
}

void AtomicFile::write(const std::filesystem::path& path, std::string_view text) {
    write(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
