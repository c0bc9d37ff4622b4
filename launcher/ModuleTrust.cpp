#include "launcher/ModuleTrust.h"

#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/TrustedCode.h"

namespace launcher {

std::optional<std::string> ModuleTrust::refusal(const platform::Bytes& module, const std::string& signature,
                                                const std::string& file) const {
    return platform::TrustedCode::refusal(module, signature, platform::ModuleSignature::moduleName(file), publicKey_);
}

std::optional<platform::Bytes> ModuleTrust::readTrusted(const platform::Directory& folder,
                                                        const std::string& file) const {
    auto bytes = folder.readFile(file);
    if (!bytes) return std::nullopt;
    const auto signature = folder.readText(file + ".sig");
    const auto why = platform::TrustedCode::refusal(*bytes, signature, platform::ModuleSignature::moduleName(file),
                                                    publicKey_);
    if (why) {
        platform::trace("[Main] " + file + " " + *why + "; treated as missing");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace launcher
