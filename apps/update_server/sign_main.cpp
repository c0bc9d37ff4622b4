// vemo-sign: Ed25519 keys and the module signatures devices check modules with.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "KeyFile.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"

namespace {

using platform::Error;
using platform::ModuleSignature;
using platform::Signature;
using update_server::KeyFile;

// Goes to standard output for --help, but to standard error with exit code 2 when the words fit no
// command.
constexpr const char* kUsage = R"(usage: vemo-sign keygen PUBLIC_KEY PRIVATE_KEY
       vemo-sign sign PRIVATE_KEY FILE [--name NAME] [--ver R]
       vemo-sign verify PUBLIC_KEY FILE

keygen   makes a new Ed25519 key pair: the private key file (mode 0600) and the public key
         file; neither may exist already. The public key text it prints is what main.conf
         names as publicKey.
sign     writes FILE.sig, the module signature of FILE: it binds the bytes to the module's
         name (NAME, by default FILE's name without folder and ".so" or ".wexa": Piano.so is
         "Piano", VEMO.wexa is "VEMO") and to the version R it is published in (default 0).
         A device runs the module only under that name.
verify   checks FILE.sig against FILE and prints the name and version it holds for; exit
         code 0 when valid, 1 when not.

Key files hold one line: standard base64 of the raw key (32 bytes public, 64 bytes
private). FILE.sig holds four lines: "vemo module signature", "name NAME", "version R"
and "signature " with the base64 Ed25519 signature of the module's name, version and
SHA-256.
)";

// Returns the whole file in memory or throws; an empty regular file is valid and gives no bytes.
platform::Bytes readWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the stream's fail state without end of file, and that is the case caught
    // here.
    if (!in && !in.eof()) throw Error("cannot read " + file);
    // Refuses names that open but are no regular file: /dev/null would otherwise pass as an empty
    // module.
    if (std::error_code ignored; !std::filesystem::is_regular_file(file, ignored)) throw Error("cannot read " + file);
    return bytes;
}

// Prints the public key itself, but for the private key only the name of its file, so that it does
// not end up in a terminal's history or a log.
int keygen(const std::string& publicFile, const std::string& privateFile) {
    const auto keys = Signature::generateKeyPair();
    KeyFile::writePair(keys, publicFile, privateFile);
    std::cout << "public key " << keys.publicKey << "\nwritten to " << publicFile << ", private key to "
              << privateFile << "\n";
    return 0;
}

int sign(const std::string& privateFile, const std::string& file, const update_server::CommandLine& line) {
    if (KeyFile::isExposed(privateFile))
        std::cerr << "vemo-sign: warning: " << privateFile << " can be read by others (chmod 600 " << privateFile << ")\n";
    const std::string privateKey = KeyFile::read(privateFile);
    // The bound 0x7FFFFFFF is the largest 32-bit int, 2147483647, so the value always fits the
    // unsigned field. Without --ver the claim is for version 0.
    const ModuleSignature::Claim claim{line.value("name").value_or(ModuleSignature::moduleName(file)),
                                       static_cast<std::uint32_t>(line.number("ver", 0, 0x7FFFFFFF).value_or(0))};
    const std::string text = ModuleSignature::sign(readWhole(file), claim, privateKey);
    // The signature text is complete before this write starts, so an error in reading or signing
    // leaves an earlier .sig file as it was.
    platform::AtomicFile::write(Signature::signaturePath(file), text);
    std::cout << "signed " << file << " as " << claim.name << " version " << claim.version << ": "
              << Signature::signaturePath(file).string() << "\n";
    return 0;
}

// Has three outcomes: 0 for a valid signature, 1 for an invalid or missing one, and an Error,
// which main turns into 2, when the check could not be made.
int verify(const std::string& publicFile, const std::string& file) {
    const std::string key = KeyFile::read(publicFile);
    // Told apart from a bad signature: with an unusable key the answer "invalid" would blame the
    // module.
    if (!Signature::isPublicKey(key)) throw Error(publicFile + " holds no public key");
    const std::string sigFile = Signature::signaturePath(file).string();
    std::optional<std::string> signature;
    // Looks before reading because readWhole throws for a missing file, while a missing .sig is an
    // ordinary negative answer here.
    if (std::error_code ignored; std::filesystem::is_regular_file(sigFile, ignored)) {
        const platform::Bytes text = readWhole(sigFile);
        signature = std::string(text.begin(), text.end());
    }
    const auto claim = signature ? ModuleSignature::read(*signature) : std::nullopt;
    // The order matters: a claim exists only if signature has a value, so dereferencing it is
    // valid on the right-hand side. The claim's name and version are printed only once holds() has
    // confirmed them.
    if (claim && ModuleSignature::holds(readWhole(file), *signature, key)) {
        std::cout << file << ": valid signature of " << claim->name << " version " << claim->version << "\n";
        return 0;
    }
    std::cout << file << ": INVALID or missing signature (" << Signature::signaturePath(file).string() << ")\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const update_server::CommandLine line(update_server::CommandLine::fromMain(argc, argv), {{"name", "ver"}, {}});
        const auto& words = line.positional();
        if (line.flag("help")) {
            std::cout << kUsage;
            return 0;
        }
        // Each command takes exactly two words after its name; one too few or too many falls
        // through to the usage text.
        if (words.size() == 3 && words[0] == "keygen") return keygen(words[1], words[2]);
        if (words.size() == 3 && words[0] == "sign") return sign(words[1], words[2], line);
        if (words.size() == 3 && words[0] == "verify") return verify(words[1], words[2]);
        std::cerr << kUsage;
        return 2;
    } catch (const Error& error) {
        std::cerr << "vemo-sign: " << error.what() << "\n";
        // Not 1, which is verify's answer for an invalid signature; a script can thus tell "not
        // valid" from "could not check".
        return 2;
    }
}
