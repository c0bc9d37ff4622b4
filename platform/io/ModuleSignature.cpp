/*
 * Writes and checks the text that ties a module's bytes to a name and version. sign() and holds()
 * both build the signed bytes with statement(), while read() and holds() share parse() for the
 * signature text. The hash is not stored in that text: holds() computes it afresh from the bytes
 * it is given, so changed bytes yield another statement and the signature no longer fits.
 */
#include "platform/io/ModuleSignature.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "platform/core/Error.h"
#include "platform/io/Signature.h"

namespace platform {
namespace {

constexpr std::string_view kHeading = "vemo module signature";
constexpr std::uint32_t kLargestVersion = 0x7FFFFFFF;

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    // sodium_init() may be called repeatedly: it returns 1 when already initialised, and only a
    // negative result is a failure.
    if (sodium_init() < 0) throw Error("libsodium cannot be initialised");
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    // sodium_bin2hex() also writes a terminating NUL: 32 digest bytes need 64 digits and one more
    // place.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();  // the terminating NUL
    return hex;
}

// Every byte here is signed, down to the last line feed. Changing the wording or order would make
// holds() refuse the signatures already made.
std::vector<std::uint8_t> statement(std::span<const std::uint8_t> module, const ModuleSignature::Claim& claim) {
    const std::string text = "vemo module\nname " + claim.name + "\nversion " + std::to_string(claim.version) +
                             "\nsha256 " + sha256Hex(module) + "\n";
    return {text.begin(), text.end()};
}

// The lines of the text without their line ends; blank lines at the end are dropped.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The value of "KEY VALUE", or nothing for a line with another key.
std::optional<std::string_view> valueOf(std::string_view line, std::string_view key) {
    // The value must have at least one character: for the key "name", a line needs six or more.
    if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return std::nullopt;
    return line.substr(key.size() + 1);
}

std::optional<std::uint32_t> versionOf(std::string_view text) {
    std::uint32_t version = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    // The whole text must be digits: "26x" stops early and "-1" does not parse as unsigned.
    // Leading zeros pass, so "026" is 26.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || version > kLargestVersion)
        return std::nullopt;
    return version;
}

// `signature` is a view into the text given to parse(), which must outlive it; the claim owns its
// name.
struct Parsed {
    ModuleSignature::Claim claim;
    std::string_view signature;
};

std::optional<Parsed> parse(std::string_view text) {
    const auto lines = linesOf(text);
    // Exactly four lines in this fixed order; an extra or swapped line makes the whole text
    // invalid.
    if (lines.size() != 4 || lines[0] != kHeading) return std::nullopt;
    const auto name = valueOf(lines[1], "name");
    const auto version = valueOf(lines[2], "version");
    const auto signature = valueOf(lines[3], "signature");
    if (!name || !version || !signature || !ModuleSignature::isModuleName(*name)) return std::nullopt;
    const auto number = versionOf(*version);
    if (!number) return std::nullopt;
    return Parsed{{std::string(*name), *number}, *signature};
}

}  // namespace

std::string ModuleSignature::moduleName(std::string_view file) {
    const auto slash = file.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    for (std::string_view extension : {".so", ".wexa"}) {
        // The name must be longer than the extension, so ".so" stays as it is. One extension at
        // most is removed: "Piano.wexa.so" gives "Piano.wexa".
        if (name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension) {
            name.remove_suffix(extension.size());
            break;
        }
    }
    return std::string(name);
}

// Excluding spaces and line feeds also keeps a name from adding lines of its own to the statement
// or the signature text.
bool ModuleSignature::isModuleName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

std::string ModuleSignature::sign(std::span<const std::uint8_t> module, const Claim& claim,
                                  std::string_view privateKey) {
    // The same limits as in parse(), so that a name or version signed here is not refused when
    // read back.
    if (!isModuleName(claim.name)) throw Error("\"" + claim.name + "\" cannot name a module");
    if (claim.version > kLargestVersion) throw Error("version " + std::to_string(claim.version) + " is too large");
    const std::string signature = Signature::sign(statement(module, claim), privateKey);
    return std::string(kHeading) + "\nname " + claim.name + "\nversion " + std::to_string(claim.version) +
           "\nsignature " + signature + "\n";
}

std::optional<ModuleSignature::Claim> ModuleSignature::read(std::string_view text) {
    const auto parsed = parse(text);
    if (!parsed) return std::nullopt;
    return parsed->claim;
}

// The claim is taken from the text itself, so true does not mean it is the name or version the
// caller expects; that is to be compared through read().
bool ModuleSignature::holds(std::span<const std::uint8_t> module, std::string_view text,
                            std::string_view publicKey) {
    const auto parsed = parse(text);
    return parsed && Signature::verify(statement(module, parsed->claim), parsed->signature, publicKey);
}

}  // namespace platform
