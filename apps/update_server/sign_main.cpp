// vemo-sign: Ed25519 keys and detached signatures for modules.
#include <iostream>
#include <string>

#include "CommandLine.h"
#include "KeyFile.h"
#include "platform/core/Error.h"
#include "platform/io/Signature.h"

namespace {

using platform::Error;
using platform::Signature;
using update_server::KeyFile;

constexpr const char* kUsage = R"(usage: vemo-sign keygen PUBLIC_KEY PRIVATE_KEY
       vemo-sign sign PRIVATE_KEY FILE
       vemo-sign verify PUBLIC_KEY FILE

keygen   makes a new Ed25519 key pair: the private key file (mode 0600) and the public key
         file; neither may exist already. The public key text it prints is what main.conf
         names as publicKey.
sign     writes FILE.sig, the signature of FILE.
verify   checks FILE.sig against FILE; exit code 0 when valid, 1 when not.

Key files and FILE.sig hold one line: standard base64 of the raw key (32 bytes public,
64 bytes private) or signature (64 bytes).
)";

// Prints the public key only after both files are written; if writePair() throws, main() reports
// the error and no key is shown. The private key itself is not printed, only the name of its file.
int keygen(const std::string& publicFile, const std::string& privateFile) {
    const auto keys = Signature::generateKeyPair();
    KeyFile::writePair(keys, publicFile, privateFile);
    std::cout << "public key " << keys.publicKey << "\nwritten to " << publicFile << ", private key to "
              << privateFile << "\n";
    return 0;
}

// A private key file that others can read is worth a warning but does not stop the signing.
int sign(const std::string& privateFile, const std::string& file) {
    if (KeyFile::isExposed(privateFile))
        std::cerr << "vemo-sign: warning: " << privateFile << " can be read by others (chmod 600 " << privateFile << ")\n";
    Signature::signFile(file, KeyFile::read(privateFile));
    std::cout << "signed " << file << ": " << Signature::signaturePath(file).string() << "\n";
    return 0;
}

// Separates a failed check from a check that could not be made: a bad signature returns 1, while
// an unusable key file throws and ends with 2 in main().
int verify(const std::string& publicFile, const std::string& file) {
    const std::string key = KeyFile::read(publicFile);
    // Without this test, naming the wrong file as the key would look like a bad signature on the
    // module.
    if (!Signature::isPublicKey(key)) throw Error(publicFile + " holds no public key");
    if (Signature::verifyFile(file, key)) {
        std::cout << file << ": valid signature\n";
        return 0;
    }
    // Goes to standard output like the valid case, because it is the answer asked for and not an
    // error of the program.
    std::cout << file << ": INVALID or missing signature (" << Signature::signaturePath(file).string() << ")\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const update_server::CommandLine line(update_server::CommandLine::fromMain(argc, argv), {});
        const auto& words = line.positional();
        if (line.flag("help")) {
            std::cout << kUsage;
            return 0;
        }
        // Each command needs exactly three words, itself included. "sign KEY A B" has four, so it
        // matches none of these lines and gets the usage text with exit code 2.
        if (words.size() == 3 && words[0] == "keygen") return keygen(words[1], words[2]);
        if (words.size() == 3 && words[0] == "sign") return sign(words[1], words[2]);
        if (words.size() == 3 && words[0] == "verify") return verify(words[1], words[2]);
        std::cerr << kUsage;
        return 2;
    } catch (const Error& error) {
        std::cerr << "vemo-sign: " << error.what() << "\n";
        return 2;
    }
}
