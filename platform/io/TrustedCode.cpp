/*
 * Decides whether code from outside the application may run, by checking its signature against the
 * key in the packaged main.conf. refusal fetches the key through trustedKey, then stops at the
 * first check that fails and returns that reason.
 */
#include "platform/io/TrustedCode.h"

#include <exception>

#include "platform/io/Directory.h"
#include "platform/io/Signature.h"
#include "platform/io/StandardFolders.h"
#include "platform/io/XmlDocument.h"

namespace platform {

std::string TrustedCode::trustedKey() {
    const auto text = StandardFolders::applicationDirectory().readText("main.conf");
    if (!text) return {};
    // Malformed XML makes parse throw; it is turned into "" here, the same answer as for a missing
    // file.
    try {
        return XmlDocument::parse(*text).root().child("publicKey").text();
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<std::string> TrustedCode::refusal(std::span<const std::uint8_t> code,
                                                const std::optional<std::string>& signature) {
    const std::string key = trustedKey();
    if (!Signature::isPublicKey(key)) return "cannot be trusted: the packaged main.conf has no valid publicKey";
    if (!signature) return "has no signature";
    if (!Signature::verify(code, *signature, key)) return "has a wrong signature";
    return std::nullopt;
}

}  // namespace platform
