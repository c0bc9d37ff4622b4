// Key and signature texts as they arrive in main.conf, key files and ".sig" files: any
// text is a public key or not, a private key or an Error, a module signature or nothing;
// what reads as one of them works as one, and the trusted-code check answers every text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/io/TrustedCode.h"

namespace {

using platform::ModuleSignature;
using platform::Signature;

const Signature::KeyPair& keys() {
    static const Signature::KeyPair pair = Signature::generateKeyPair();
    return pair;
}

// The text as a private key: refused, or a key whose signatures hold under its public half.
void asPrivateKey(const std::string& text, const platform::Bytes& message) {
    std::string publicKey;
    try {
        publicKey = Signature::publicKeyOf(text);
    } catch (const platform::Error&) {
        return;
    }
    fuzzing::require(Signature::isPublicKey(publicKey), "a private key has a public half");
    fuzzing::require(Signature::verify(message, Signature::sign(message, text), publicKey),
                     "a private key's signature holds under its public half");
}

// The text as a module signature: what it claims signs again to the same claim.
void asModuleSignature(const std::string& text, const platform::Bytes& module) {
    const auto claim = ModuleSignature::read(text);
    const bool holds = ModuleSignature::holds(module, text, keys().publicKey);
    const auto refusal = platform::TrustedCode::refusal(module, text, claim ? claim->name : "Piano", keys().publicKey);
    fuzzing::require(refusal.has_value() != holds || !claim, "the trusted-code check agrees with the signature");
    if (!claim) {
        fuzzing::require(!holds, "a text that is no module signature holds for nothing");
        return;
    }
    fuzzing::require(ModuleSignature::isModuleName(claim->name), "a claim names a module");
    const std::string again = ModuleSignature::sign(module, *claim, keys().privateKey);
    fuzzing::require(ModuleSignature::read(again) == claim, "a claim signs again to itself");
    fuzzing::require(ModuleSignature::holds(module, again, keys().publicKey), "a fresh signature holds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const std::string text(fuzzing::textOf(data, size));
    const platform::Bytes bytes = fuzzing::bytesOf(data, size);
    if (Signature::isPublicKey(text)) (void)Signature::verify(bytes, text, text);
    (void)Signature::verify(bytes, text, keys().publicKey);
    asPrivateKey(text, bytes);
    asModuleSignature(text, bytes);
    return 0;
}
