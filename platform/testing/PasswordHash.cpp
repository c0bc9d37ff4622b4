/*
 * Turns a clear password into the salted hash text that mosquitto or RabbitMQ stores. Both
 * functions draw a fresh salt, hash with OpenSSL and encode through base64(); a failing OpenSSL
 * call throws, so no half-made hash is returned.
 */
#include "platform/testing/PasswordHash.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "platform/core/Error.h"

namespace platform::testing {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes randomBytes(std::size_t count) {
    Bytes bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) throw Error("no random bytes for a salt");
    return bytes;
}

std::string base64(const Bytes& bytes) {
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // writes: 12 bytes need 16 + 1, and the resize below cuts the NUL off.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

std::string mosquittoPasswordHash(std::string_view password) {
    constexpr int iterations = 101;  // what mosquitto_passwd writes
    const Bytes salt = randomBytes(12);
    Bytes hash(64);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                          iterations, EVP_sha512(), static_cast<int>(hash.size()), hash.data()) != 1)
        throw Error("PBKDF2 failed");
    return "$7$" + std::to_string(iterations) + "$" + base64(salt) + "$" + base64(hash);
}

std::string rabbitPasswordHash(std::string_view password) {
    Bytes salted = randomBytes(4);
    salted.insert(salted.end(), password.begin(), password.end());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(salted.data(), salted.size(), digest, &length, EVP_sha256(), nullptr) != 1) throw Error("SHA-256 failed");
    // The salt is stored in front, since checking a password needs it: 4 + 32 bytes become 48
    // characters.
    Bytes stored(salted.begin(), salted.begin() + 4);
    stored.insert(stored.end(), digest, digest + length);
    return base64(stored);
}

}  // namespace platform::testing
