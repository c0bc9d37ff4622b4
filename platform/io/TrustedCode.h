#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Code that arrives from outside the application (a module fetched by address, downloaded
// or read from a writable folder) may run only when its signature, the text of
// "<file>.sig", is a module signature (ModuleSignature) by the application's trusted key
// for the module of that name: the key is the publicKey setting of the packaged main.conf
// in the application directory, the key the launcher checks the client module with.
class TrustedCode {
public:
    // The trusted key text; "" when main.conf is missing, is not XML or names none.
    static std::string trustedKey();
    // Nothing when the signature holds for the code as the module `name` under the trusted
    // key; otherwise why not, for the log. signature is the signature file's text, nothing
    // when there is none.
    static std::optional<std::string> refusal(std::span<const std::uint8_t> code,
                                              const std::optional<std::string>& signature, std::string_view name);
    // The same under a key given by the caller.
    static std::optional<std::string> refusal(std::span<const std::uint8_t> code,
                                              const std::optional<std::string>& signature, std::string_view name,
                                              std::string_view publicKey);
};

}  // namespace platform
