/*
 * Writes a student's request as a flat JSON object and reads it back, refusing one that lacks a
 * usable number.
 */
#include "apps/classroom/SyncRequest.h"

#include <limits>

#include "apps/classroom/JsonMessage.h"

namespace classroom {

namespace {

// A request is three numbers.
constexpr std::size_t requestBytes = 256;
constexpr int requestDepth = 1;

}  // namespace

platform::Bytes SyncRequest::encode() const {
    return bytesOf(nlohmann::json{{"nonce", nonce}, {"session", session}, {"applied", applied}});
}

std::optional<SyncRequest> SyncRequest::decode(const platform::Bytes& message) {
    const auto json = parseJsonObject(message, requestBytes, requestDepth);
    if (!json) return std::nullopt;
    // This bound keeps the casts to 32 bits below from cutting anything off.
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    const auto nonce = numberMember(*json, "nonce", most);
    const auto session = numberMember(*json, "session", most);
    const auto applied = numberMember(*json, "applied", most);
    // A session and count of 0 are valid, from a student with no lesson open; a nonce of 0 is not.
    if (!nonce || *nonce == 0 || !session || !applied) return std::nullopt;
    return SyncRequest{std::uint32_t(*nonce), std::uint32_t(*session), std::uint32_t(*applied)};
}

}  // namespace classroom
