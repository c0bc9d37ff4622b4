// The hot update client's reading of the update service's reply, on any bytes: the reply
// is refused whole, or gives versions strictly rising above the installed one, whose
// files add up to the count it reports, and it never crashes or takes long.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "launcher/UpdateReply.h"

namespace {

constexpr std::int32_t kInstalled = 25;
const std::string kMainName = "VEMO.wexa";

void check(const launcher::UpdateReply& reply, const launcher::UpdateLimits& limits) {
    if (reply.failed()) {
        fuzzing::require(reply.entries().empty(), "a refused reply gives no versions");
        return;
    }
    std::int32_t previous = kInstalled;
    std::int64_t files = 0;
    bool main = false;
    for (const auto& entry : reply.entries()) {
        fuzzing::require(entry.version > previous, "versions rise above the installed one");
        previous = entry.version;
        files += static_cast<std::int64_t>(entry.files.size());
        for (const auto& name : entry.files) main = main || name.find(kMainName) != std::string::npos;
    }
    fuzzing::require(files == reply.fileCount(), "the file count is the files of the versions taken");
    fuzzing::require(files <= limits.maxReplyFiles, "no more files than the limit");
    fuzzing::require(reply.entries().size() <= limits.maxReplyVersions, "no more versions than the limit");
    fuzzing::require(main == reply.updateMain(), "a new launcher module is noticed in the versions taken");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const std::string_view text = fuzzing::textOf(data, size);
    const launcher::UpdateLimits defaults;
    check(launcher::UpdateReply::parse(text, kInstalled, kMainName, defaults), defaults);
    launcher::UpdateLimits tight;
    tight.maxReplyBytes = 256;
    tight.maxReplyVersions = 3;
    tight.maxReplyFiles = 4;
    check(launcher::UpdateReply::parse(text, kInstalled, kMainName, tight), tight);
    return 0;
}
