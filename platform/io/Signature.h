#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Ed25519 detached signatures (libsodium), for modules that arrive over the network.
//
// Keys and signatures travel as text: standard base64 with padding of the raw bytes, the
// way a key sits in a configuration file. A public key is 32 bytes (44 characters), a
// private key 64 bytes (88 characters: libsodium's seed followed by the public key), a
// signature 64 bytes (88 characters). A signature file `<file>.sig` holds the signature
// text and a newline. Reading accepts white space around any of these texts.
class Signature {
public:
    struct KeyPair {
        std::string publicKey;
        std::string privateKey;  // secret: never log it
    };

    static KeyPair generateKeyPair();
    // Throws Error for text that is not a private key, or whose public half does not
    // belong to its seed (a damaged key would make signatures nobody can check).
    static std::string publicKeyOf(std::string_view privateKey);
    // False for anything but a public key text.
    static bool isPublicKey(std::string_view publicKey);

    // Throws Error for a private key text that is not one.
    static std::string sign(std::span<const std::uint8_t> message, std::string_view privateKey);
    // False for a wrong signature, and equally for a signature or key text that cannot be read.
    static bool verify(std::span<const std::uint8_t> message, std::string_view signature,
                       std::string_view publicKey);

    static std::filesystem::path signaturePath(const std::filesystem::path& file);
    // Writes `<file>.sig` atomically. Throws Error when the file cannot be read, the key is
    // not a private key or the signature cannot be written.
    static void signFile(const std::filesystem::path& file, std::string_view privateKey);
    // False when the file or its signature is missing or unreadable, or the signature fails.
    static bool verifyFile(const std::filesystem::path& file, std::string_view publicKey);
};

}  // namespace platform
