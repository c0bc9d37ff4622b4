#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/UpdateLimits.h"

namespace launcher {

// The update service's answer to a version query, read and checked: the versions still to
// apply, oldest first, each with its file names.
//
// The reply lists entries newest first. An entry that is not an object with a whole-number
// `ver` (a number or a text holding one) and, when present, a `list` of texts is skipped,
// and so is an entry at or below the installed version or below one already taken: an
// update never lowers the installed version. A reply that breaks a limit is refused whole.
class UpdateReply {
public:
    struct Entry {
        std::int32_t version;
        std::vector<std::string> files;
    };

    // installed: the relative version the client has now.
    static UpdateReply parse(std::string_view text, std::int32_t installed, const std::string& mainName,
                             const UpdateLimits& limits);

    // Why the whole reply is unusable (not JSON, a failure code, a limit); empty when usable.
    const std::string& failure() const { return failure_; }
    bool failed() const { return !failure_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry> takeEntries() { return std::move(entries_); }
    // Files of the entries taken, and whether one of them brings a new launcher module.
    std::int32_t fileCount() const { return fileCount_; }
    bool updateMain() const { return updateMain_; }
    // One line for each entry skipped, naming it.
    const std::vector<std::string>& skipped() const { return skipped_; }

private:
    std::string failure_;
    std::vector<Entry> entries_;
    std::int32_t fileCount_ = 0;
    bool updateMain_ = false;
    std::vector<std::string> skipped_;
};

}  // namespace launcher
