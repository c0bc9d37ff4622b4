#pragma once

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace platform {
class Directory;
}

namespace launcher {

// Code from the documents directory runs only when it carries a valid module signature
// "<file>.sig" by the trusted key for the module of its name (platform::TrustedCode);
// anything else counts as missing.
class ModuleTrust {
public:
    explicit ModuleTrust(std::string publicKey) : publicKey_(std::move(publicKey)) {}

    // Nothing when the signature holds for the module named by `file` (its name without
    // folder and extension); otherwise why not.
    std::optional<std::string> refusal(const platform::Bytes& module, const std::string& signature,
                                       const std::string& file) const;
    // The module's bytes when it and its signature are present and the signature holds.
    // Read once, so that the bytes checked are the bytes run. The reason is logged.
    std::optional<platform::Bytes> readTrusted(const platform::Directory& folder, const std::string& file) const;

private:
    std::string publicKey_;
};

}  // namespace launcher
