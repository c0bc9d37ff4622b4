#include "platform/io/AtomicFile.h"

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

void AtomicFile::write(const std::filesystem::path& path, std::string_view text) {
    write(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
