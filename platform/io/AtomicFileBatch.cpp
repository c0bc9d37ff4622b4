/*
 * Collects finished temporary files and puts them in place as a group. Adding a file fills its
 * temporary, starts the writeback and closes it without waiting; commit() then syncs them all,
 * renames them in order of adding and syncs each affected folder once. Folders made along the way
 * are remembered until the commit, so that the destructor can undo them.
 */
#include "platform/io/AtomicFileBatch.h"

#include <algorithm>
#include <system_error>

#include "platform/io/TemporaryFile.h"

namespace platform {

AtomicFileBatch::AtomicFileBatch(std::size_t maxPending) : maxPending_(maxPending) {}

AtomicFileBatch::~AtomicFileBatch() {
    // The temporaries go before their folders because remove() takes only empty ones. Walking
    // backwards reaches inner folders first, and one that holds other files stays, its error
    // ignored.
    pending_.clear();
    std::error_code error;
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) std::filesystem::remove(*it, error);
}

std::unique_ptr<TemporaryFile> AtomicFileBatch::begin(const std::filesystem::path& path) {
    // Note the folders this file makes, so that dropping the batch can take them away.
    const auto folder = std::filesystem::absolute(path).lexically_normal().parent_path();
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    // Climbs to the nearest existing folder: for /a/b/c/f with only /a present it collects /a/b/c,
    // then /a/b, and the insertion below reverses them.
    for (auto at = folder; !at.empty() && !std::filesystem::exists(at, error); at = at.parent_path()) {
        missing.push_back(at);
        // A root is its own parent, so without this a root that does not exist would loop forever.
        if (at == at.parent_path()) break;
    }
    auto temporary = std::make_unique<TemporaryFile>(path);
    madeFolders_.insert(madeFolders_.end(), missing.rbegin(), missing.rend());
    temporary->keepModeOfTarget();
    return temporary;
}

void AtomicFileBatch::finish(std::unique_ptr<TemporaryFile> temporary) {
    temporary->startWriteback();
    temporary->closeUnsynced();
    pending_.push_back(std::move(temporary));
    // With a limit of 64 the 64th file triggers the commit, so adding one file can throw for a
    // flush of another.
    if (maxPending_ != 0 && pending_.size() >= maxPending_) commit();
}

void AtomicFileBatch::add(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    auto temporary = begin(path);
    temporary->writeAll(bytes);
    finish(std::move(temporary));
}

void AtomicFileBatch::add(const std::filesystem::path& path, const std::function<void(const Sink&)>& produce) {
    auto temporary = begin(path);
    produce([&temporary](std::span<const std::uint8_t> bytes) { temporary->writeAll(bytes); });
    finish(std::move(temporary));
}

void AtomicFileBatch::commit() {
    // Emptied up front: if a flush or rename throws, the files not yet renamed are dropped with
    // this local list, and a later commit does not retry them.
    auto pending = std::move(pending_);
    pending_.clear();
    // New folders are durable once their parents are synced.
    std::vector<std::filesystem::path> folders;
    for (const auto& made : madeFolders_) folders.push_back(made.parent_path());
    madeFolders_.clear();
    // Everything on the disk first: the first flush usually carries the others with it.
    for (const auto& file : pending) file->syncAndClose();
    for (const auto& file : pending) {
        file->renameOverTarget();
        folders.push_back(file->target().parent_path());
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const auto& folder : folders) TemporaryFile::syncFolder(folder);
}

}  // namespace platform
