#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The signature of a module binds its bytes to the module's name and version, so that a
// signed module cannot be passed off as another one (a protractor renamed to Piano.so) and
// a signature cannot be moved to other bytes. It is the text of "<file>.sig":
//
//   vemo module signature
//   name Piano
//   version 26
//   signature <Ed25519 signature, base64 as in Signature>
//
// The signature is made over the statement "vemo module\nname NAME\nversion V\nsha256 H\n",
// H being the SHA-256 of the module's bytes in lower-case hexadecimal.
class ModuleSignature {
public:
    struct Claim {
        std::string name;          // the module's name: its file name without ".so" or ".wexa"
        std::uint32_t version = 0;  // the version it was published in (0: none given)
        bool operator==(const Claim&) const = default;
    };

    // "Piano.so" and "VEMO/plugins/Piano.so" name "Piano"; "VEMO.wexa" and the repair
    // download "VEMO.so" both name "VEMO"; "Upgrade" names "Upgrade".
    static std::string moduleName(std::string_view file);
    // Letters, digits, "_", "-" and "." only, 1 to 64 of them.
    static bool isModuleName(std::string_view name);

    // The signature file's text. Throws Error for a private key text that is not one, a
    // version past 2^31 - 1 or a name that is no module name.
    static std::string sign(std::span<const std::uint8_t> module, const Claim& claim, std::string_view privateKey);
    // What a signature text claims; nothing for a text in any other form.
    static std::optional<Claim> read(std::string_view text);
    // Whether the text is a module signature of these bytes by the key, whatever it claims.
    static bool holds(std::span<const std::uint8_t> module, std::string_view text, std::string_view publicKey);
};

}  // namespace platform
