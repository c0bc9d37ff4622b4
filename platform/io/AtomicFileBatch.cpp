#include "platform/io/AtomicFileBatch.h"

#include <algorithm>

#include "platform/io/TemporaryFile.h"

namespace platform {

AtomicFileBatch::AtomicFileBatch(std::size_t maxPending) : maxPending_(std::max<std::size_t>(maxPending, 1)) {}

AtomicFileBatch::~AtomicFileBatch() = default;

void AtomicFileBatch::add(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    auto temporary = std::make_unique<TemporaryFile>(path);
    temporary->keepModeOfTarget();
    temporary->writeAll(bytes);
    temporary->startWriteback();
    pending_.push_back(std::move(temporary));
    if (pending_.size() >= maxPending_) commit();
}

void AtomicFileBatch::commit() {
    auto pending = std::move(pending_);
    pending_.clear();
    // Everything on the disk first: the first flush usually carries the others with it.
    for (const auto& file : pending) file->syncAndClose();
    std::vector<std::filesystem::path> folders;
    for (const auto& file : pending) {
        file->renameOverTarget();
        folders.push_back(file->target().parent_path());
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const auto& folder : folders) TemporaryFile::syncFolder(folder);
}

}  // namespace platform
