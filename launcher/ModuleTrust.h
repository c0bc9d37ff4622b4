#pragma once

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace platform {
class Directory;
}

namespace launcher {

// Code from the documents directory runs only when it carries a valid Ed25519 signature
// "<file>.sig" by the trusted key; anything else counts as missing.
class ModuleTrust {
public:
    explicit ModuleTrust(std::string publicKey) : publicKey_(std::move(publicKey)) {}

    bool verify(const platform::Bytes& module, const std::string& signature) const;
    // The module's bytes when it and its signature are present and the signature holds.
    // Read once, so that the bytes checked are the bytes run. The reason is logged.
    std::optional<platform::Bytes> readTrusted(const platform::Directory& folder, const std::string& file) const;

private:
    std::string publicKey_;
};

}  // namespace launcher
