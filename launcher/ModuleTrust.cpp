/*
 * Checks a module against its signature with one configured public key. readTrusted loads both
 * from a folder and hands them to verify, which accepts only when the key is well formed and the
 * signature matches.
 */
#include "launcher/ModuleTrust.h"

#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/Signature.h"

namespace launcher {

bool ModuleTrust::verify(const platform::Bytes& module, const std::string& signature) const {
    return platform::Signature::isPublicKey(publicKey_) && platform::Signature::verify(module, signature, publicKey_);
}

std::optional<platform::Bytes> ModuleTrust::readTrusted(const platform::Directory& folder,
                                                        const std::string& file) const {
    auto bytes = folder.readFile(file);
    if (!bytes) return std::nullopt;
    const auto signature = folder.readText(file + ".sig");
    // verify would refuse such a key too; testing it here first lets the log name the
    // configuration, not the signature, as the cause.
    if (!platform::Signature::isPublicKey(publicKey_)) {
        platform::trace("[Main] no valid publicKey in the packaged main.conf: " + file + " cannot be trusted");
        return std::nullopt;
    }
    if (!signature || !verify(*bytes, *signature)) {
        platform::trace("[Main] " + file + (signature ? " has a wrong signature" : " has no signature") +
                        "; treated as missing");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace launcher
