/*
 * Decides whether module code may run by checking its signature text against the publicKey of the
 * packaged main.conf. The shorter refusal reads that key anew for each call and hands it to the
 * longer one, which returns the first reason that applies, or nothing when the code is accepted. A
 * main.conf that is absent or does not parse yields no key, and so ends in a refusal.
 */
#include "platform/io/TrustedCode.h"

#include <exception>

#include "platform/io/Directory.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/io/StandardFolders.h"
#include "platform/io/XmlDocument.h"

namespace platform {

std::string TrustedCode::trustedKey() {
    const auto text = StandardFolders::applicationDirectory().readText("main.conf");
    if (!text) return {};
    try {
        // Without a publicKey element, child gives the null element, whose text is empty, so the
        // result equals that of a missing file.
        return XmlDocument::parse(*text).root().child("publicKey").text();
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<std::string> TrustedCode::refusal(std::span<const std::uint8_t> code,
                                                const std::optional<std::string>& signature, std::string_view name) {
    return refusal(code, signature, name, trustedKey());
}

std::optional<std::string> TrustedCode::refusal(std::span<const std::uint8_t> code,
                                                const std::optional<std::string>& signature, std::string_view name,
                                                std::string_view publicKey) {
    if (!Signature::isPublicKey(publicKey)) return "cannot be trusted: the packaged main.conf has no valid publicKey";
    if (!signature) return "has no signature";
    const auto claim = ModuleSignature::read(*signature);
    // A bare signature of the bytes, as signatures were made before they named their module.
    if (!claim && Signature::verify(code, *signature, publicKey))
        return "has a signature that names no module (made before signatures named them): publish or sign it again";
    if (!claim || !ModuleSignature::holds(code, *signature, publicKey)) return "has a wrong signature";
    // claim is set here, because the line above returns without one. A signature that holds for
    // one module is still refused for code presented under another name.
    if (claim->name != name) return "is signed as the module " + claim->name + ", not " + std::string(name);
    return std::nullopt;
}

}  // namespace platform
