/*
 * Turns the raw answer to a version query into the ordered list of updates to apply. The checks on
 * the whole reply run first: its size in bytes, its syntax, its failure code, then its counts of
 * versions and files. The first one that fails sets the failure text and returns with no entries.
 * After that the entries are walked from last to first, and each is either taken or noted as
 * skipped with the reason. A reply without a data list is not a failure; it just holds no entries.
 */
#include "launcher/UpdateReply.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/io/Json.h"
#include "platform/io/NumberText.h"

namespace launcher {
namespace {

bool isFailureCode(const platform::Value& code) {
    if (code.isNull()) return false;
    const double n = code.toNumber();
    return n == -1 || n == -2;
}

std::optional<std::int32_t> wholeNumber(double n) {
    if (!std::isfinite(n) || n != std::trunc(n)) return std::nullopt;
    // The range is tested while the number is still a double, because casting one that does not
    // fit an int32 is undefined behaviour.
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

std::optional<std::int32_t> versionOf(const platform::Value& ver) {
    if (ver.isNumber()) return wholeNumber(ver.toNumber());
    // A text of nothing but blanks is turned away here, so whatever the number conversion makes of
    // it cannot become a version.
    if (ver.isString() && ver.asString().find_first_not_of(" \t\r\n") != std::string::npos)
        return wholeNumber(platform::NumberText::toNumber(ver.asString()));
    return std::nullopt;
}

// The entry's file names, or nothing when `list` is there but is not a list of texts.
std::optional<std::vector<std::string>> filesOf(const platform::Value& entry) {
    std::vector<std::string> files;
    // A missing list is allowed and gives an entry without files; nullopt is kept for a list that
    // is malformed.
    if (!entry.has("list")) return files;
    const platform::Value list = entry.get("list");
    if (!list.isList()) return std::nullopt;
    for (const auto& name : list.asList()) {
        if (!name.isString()) return std::nullopt;
        files.push_back(name.asString());
    }
    return files;
}

std::string describe(std::size_t index, const platform::Value& entry) {
    std::string text;
    try {
        text = platform::Json::write(entry);
    } catch (const platform::Error&) {
        // An entry that cannot be written out still gets its line among the skipped ones.
        text = "?";
    }
    // 77 bytes and three dots make 80, the most an entry may take up in the line.
    if (text.size() > 80) text = text.substr(0, 77) + "...";
    return "entry " + std::to_string(index) + " " + text;
}

// Before any entry is read: the reply as a whole is refused when it is too big to walk.
std::string limitBroken(const platform::ValueList& data, const UpdateLimits& limits) {
    // Reaching the limit exactly still passes: with the default of 1000, a reply of 1001 versions
    // is refused.
    if (data.size() > limits.maxReplyVersions)
        return "the reply lists " + std::to_string(data.size()) + " versions, more than the limit of " +
               std::to_string(limits.maxReplyVersions);
    std::size_t files = 0;
    // Files are summed over all entries, also those that parse() would later skip as too old. An
    // entry that is not an object counts as no files.
    for (const auto& entry : data) {
        const platform::Value list = entry.isMap() ? entry.get("list") : platform::Value();
        if (list.isList()) files += list.asList().size();
    }
    if (files > limits.maxReplyFiles)
        return "the reply lists " + std::to_string(files) + " files, more than the limit of " +
               std::to_string(limits.maxReplyFiles);
    return {};
}

}  // namespace

UpdateReply UpdateReply::parse(std::string_view text, std::int32_t installed, const std::string& mainName,
                               const UpdateLimits& limits) {
    UpdateReply reply;
    if (text.size() > limits.maxReplyBytes) {
        reply.failure_ = "the reply has " + std::to_string(text.size()) + " bytes, larger than the limit of " +
                         std::to_string(limits.maxReplyBytes);
        return reply;
    }
    platform::Value root;
    try {
        root = platform::Json::parse(text);
    } catch (const platform::Error& e) {
        reply.failure_ = std::string("the reply is not JSON: ") + e.what();
        return reply;
    }
    if (isFailureCode(root.get("code"))) {
        reply.failure_ = "the reply's code is " + root.get("code").toString();
        return reply;
    }
    const platform::Value data = root.get("data");
    if (!data.isList()) return reply;
    const platform::ValueList& items = data.asList();
    // An empty text from limitBroken() means that no limit is broken, so failed() stays false and
    // parsing goes on.
    if (reply.failure_ = limitBroken(items, limits); reply.failed()) return reply;

    // Oldest first: the reply lists the newest first.
    std::int32_t highest = installed;
    // The test compares before it decrements, so the unsigned index runs from size - 1 down to 0,
    // and an empty list is never entered.
    for (std::size_t i = items.size(); i-- > 0;) {
        const platform::Value& item = items[i];
        std::optional<std::int32_t> version;
        if (item.isMap()) version = versionOf(item.get("ver"));
        auto files = item.isMap() ? filesOf(item) : std::nullopt;
        if (!version || !files) {
            reply.skipped_.push_back(describe(i, item) + ": not a version with a list of file names");
            continue;
        }
        // With version 5 installed and a reply of 8, 7, 7, 4, the walk skips 4, takes 7, skips the
        // second 7 and takes 8. The versions taken therefore rise strictly.
        if (*version <= highest) {
            reply.skipped_.push_back(describe(i, item) + ": version " + std::to_string(*version) +
                                     " is not above " + std::to_string(highest));
            continue;
        }
        highest = *version;
        reply.fileCount_ += static_cast<std::int32_t>(files->size());
        // The name may stand anywhere in the file name, so a folder in front of it still matches.
        // One match settles the flag for the whole reply.
        reply.updateMain_ = reply.updateMain_ || std::any_of(files->begin(), files->end(), [&](const std::string& f) {
                                return f.find(mainName) != std::string::npos;
                            });
        // The names are moved out here, so the count and the search above have to come first.
        reply.entries_.push_back({*version, std::move(*files)});
    }
    return reply;
}

}  // namespace launcher
