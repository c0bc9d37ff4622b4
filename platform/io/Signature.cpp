/*
 * Creates Ed25519 keys, signs and checks messages, and signs and checks files with a detached
 * signature beside them. Texts are decoded into fixed-size arrays before the signing functions see
 * them, and a private key is also checked against itself. Bad private keys raise Error, while
 * unreadable public keys or signatures count as a failed check. The file methods read the whole
 * file into memory and hand it to sign or verify.
 */
#include "platform/io/Signature.h"

#include <sodium.h>

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/core/Error.h"
#include "platform/io/AtomicFile.h"

namespace platform {
namespace {

constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

// Repeated calls are fine: sodium_init returns 1 when the library is already initialised, and only
// a negative result is a failure.
void requireSodium() {
    if (sodium_init() < 0) throw Error("libsodium cannot be initialised");
}

// Raw key bytes that wipe themselves, so a private key does not linger in freed memory.
template <std::size_t N>
struct SecretBytes {
    std::array<unsigned char, N> bytes{};
    SecretBytes() = default;
    // Copying is off so that the bytes stay in one place, where the destructor wipes them on a
    // throw as well.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { sodium_memzero(bytes.data(), bytes.size()); }
};

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string toBase64(const unsigned char* bytes, std::size_t size) {
    // The encoded length counts the NUL: 32 bytes need 45 characters here, 44 after the resize.
    std::string text(sodium_base64_ENCODED_LEN(size, kBase64), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, kBase64);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

// True when the whole text is base64 of exactly out.size() bytes.
template <std::size_t N>
bool fromBase64(std::string_view text, std::array<unsigned char, N>& out) {
    text = trimmed(text);
    if (text.empty()) return false;
    std::size_t length = 0;
    const char* end = nullptr;
    // libsodium fails if the result would overflow out, but because an end pointer is passed it
    // does not reject text left over after the base64. The last line does that, and also refuses a
    // result shorter than N.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end, kBase64) != 0)
        return false;
    return length == N && end == text.data() + text.size();
}

void readPrivateKey(std::string_view text, SecretBytes<crypto_sign_SECRETKEYBYTES>& key) {
    if (!fromBase64(text, key.bytes))
        throw Error("not an Ed25519 private key (expected base64 of 64 bytes)");
    // crypto_sign_seed_keypair takes the first 32 of the 64 bytes as the seed and derives the full
    // key again. A mismatch with the given bytes means the two halves do not belong together. The
    // comparison takes the same time wherever the bytes differ.
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicHalf{};
    SecretBytes<crypto_sign_SECRETKEYBYTES> rebuilt;
    crypto_sign_seed_keypair(publicHalf.data(), rebuilt.bytes.data(), key.bytes.data());
    if (sodium_memcmp(rebuilt.bytes.data(), key.bytes.data(), key.bytes.size()) != 0)
        throw Error("damaged Ed25519 private key: its public half does not match its seed");
}

// An empty file gives an empty vector, which differs from nothing: it can be signed and verified.
std::optional<std::vector<unsigned char>> readWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

Signature::KeyPair Signature::generateKeyPair() {
    requireSodium();
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    SecretBytes<crypto_sign_SECRETKEYBYTES> privateKey;
    crypto_sign_keypair(publicKey.data(), privateKey.bytes.data());
    return {toBase64(publicKey.data(), publicKey.size()), toBase64(privateKey.bytes.data(), privateKey.bytes.size())};
}

std::string Signature::publicKeyOf(std::string_view privateKey) {
    requireSodium();
    SecretBytes<crypto_sign_SECRETKEYBYTES> key;
    readPrivateKey(privateKey, key);
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    // Copies the public half stored in the key, which readPrivateKey has just checked.
    crypto_sign_ed25519_sk_to_pk(publicKey.data(), key.bytes.data());
    return toBase64(publicKey.data(), publicKey.size());
}

// Tests the form alone: base64 that decodes to exactly 32 bytes.
bool Signature::isPublicKey(std::string_view publicKey) {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
    return fromBase64(publicKey, key);
}

std::string Signature::sign(std::span<const std::uint8_t> message, std::string_view privateKey) {
    requireSodium();
    SecretBytes<crypto_sign_SECRETKEYBYTES> key;
    readPrivateKey(privateKey, key);
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), key.bytes.data());
    return toBase64(signature.data(), signature.size());
}

bool Signature::verify(std::span<const std::uint8_t> message, std::string_view signature,
                       std::string_view publicKey) {
    requireSodium();
    std::array<unsigned char, crypto_sign_BYTES> signatureBytes{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> keyBytes{};
    if (!fromBase64(signature, signatureBytes) || !fromBase64(publicKey, keyBytes)) return false;
    return crypto_sign_verify_detached(signatureBytes.data(), message.data(), message.size(), keyBytes.data()) == 0;
}

std::filesystem::path Signature::signaturePath(const std::filesystem::path& file) {
    std::filesystem::path path = file;
    // Appends to the full name, extension included: "a.zip" gives "a.zip.sig".
    path += ".sig";
    return path;
}

void Signature::signFile(const std::filesystem::path& file, std::string_view privateKey) {
    const auto content = readWholeFile(file);
    if (!content) throw Error("cannot read " + file.string() + " to sign it");
    // sign runs before the write, so a bad key leaves an existing signature file untouched. The
    // newline does not disturb verifyFile, since fromBase64 trims the text.
    AtomicFile::write(signaturePath(file), sign(*content, privateKey) + "\n");
}

bool Signature::verifyFile(const std::filesystem::path& file, std::string_view publicKey) {
    const auto content = readWholeFile(file);
    const auto signature = readWholeFile(signaturePath(file));
    if (!content || !signature) return false;
    const std::string_view signatureText(reinterpret_cast<const char*>(signature->data()), signature->size());
    return verify(*content, signatureText, publicKey);
}

}  // namespace platform
