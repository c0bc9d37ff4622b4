/*
 * Turns the decoded query variables into the JSON answer and its HTTP status. answer() checks v
 * first, then appid, and the first bad one ends the query with a refusal. Otherwise it asks the
 * store for the newer versions and writes each as an entry, keeping the store's order.
 */
#include "VersionQuery.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "VersionStore.h"
#include "platform/core/Value.h"
#include "platform/io/Json.h"

namespace update_server {
namespace {

using platform::Value;
using platform::ValueList;
using platform::ValueMap;

// Tells an absent variable from an empty one. If a name is repeated, only one of its values is
// used.
std::optional<std::string> parameter(const VersionQuery::Parameters& parameters, const std::string& name) {
    const auto found = parameters.find(name);
    if (found == parameters.end()) return std::nullopt;
    return found->second;
}

// A client never sends a negative version, but one is "before everything", not an error;
// one past the largest published version simply has nothing newer.
std::optional<int> readClientVersion(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Checked before the range error because from_chars moves past all the digits even on
    // overflow. "12x" is refused, while twenty nines pass on to be clamped to the largest int, and
    // "-5" becomes 0.
    if (text.empty() || end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return text.front() == '-' ? 0 : std::numeric_limits<int>::max();
    if (error != std::errc()) return std::nullopt;
    if (value < 0) return 0;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

QueryAnswer refusal(const std::string& message) {
    return {400, platform::Json::write(Value(ValueMap{{"code", -1}, {"msg", message}}))};
}

Value entryOf(const PublishedVersion& version) {
    ValueList files;
    for (const auto& file : version.files) files.emplace_back(file);
    return Value(ValueMap{{"ver", version.version}, {"list", Value(std::move(files))}});
}

}  // namespace

QueryAnswer VersionQuery::answer(const VersionStore& store, const Parameters& parameters) {
    const auto versionText = parameter(parameters, "v");
    if (!versionText) return refusal("the query needs v, the client's version");
    const auto version = readClientVersion(*versionText);
    if (!version) return refusal("v must be a whole number, not \"" + *versionText + "\"");
    const std::string appId = parameter(parameters, "appid").value_or("");
    // A well-formed but unknown id is no error: the store finds no versions for it and the list
    // stays empty.
    if (!appId.empty() && !VersionStore::isAppId(appId)) return refusal("\"" + appId + "\" is not an application id");
    const std::string debug = parameter(parameters, "debug").value_or("");
    // Only an empty value and exactly "0" turn it off; "00" or "false" turn it on.
    const bool withDebug = !debug.empty() && debug != "0";

    ValueList data;
    if (!appId.empty()) {
        for (const auto& published : store.newerThan(appId, *version, withDebug)) data.push_back(entryOf(published));
    }
    return {200, platform::Json::write(Value(ValueMap{{"code", 0}, {"data", Value(std::move(data))}}))};
}

}  // namespace update_server
