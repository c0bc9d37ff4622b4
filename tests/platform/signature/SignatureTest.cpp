/*
 * Checks signing and verifying of byte buffers and of files, with keys and signatures passed
 * around as base64 text. Each test signs with the fixture's key pair, then changes one input and
 * expects verification to fail. Verification answers false for whatever it cannot read, while
 * signing and deriving a public key throw an Error. For files the signature lies beside the signed
 * file under the same name plus ".sig", so both have to be present to verify.
 */
#include "platform/io/Signature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

using testing::writeFile;

class SignatureTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no two tests share a key pair.
    Signature::KeyPair keys_ = Signature::generateKeyPair();
    std::vector<std::uint8_t> message_ = bytesOf("module bytes \x7f\x45\x4c\x46");
};

TEST_F(SignatureTest, KeyTextsAreBase64OfTheRawKeys) {
    // Base64 writes three bytes as four characters. 32 raw bytes need 11 groups, so 44 characters;
    // 64 bytes need 22 groups, so 88.
    EXPECT_EQ(keys_.publicKey.size(), 44u);
    EXPECT_EQ(keys_.privateKey.size(), 88u);
    EXPECT_TRUE(Signature::isPublicKey(keys_.publicKey));
    EXPECT_FALSE(Signature::isPublicKey(keys_.privateKey));
    EXPECT_EQ(Signature::publicKeyOf(keys_.privateKey), keys_.publicKey);
    EXPECT_NE(Signature::generateKeyPair().publicKey, keys_.publicKey);
}

TEST_F(SignatureTest, SignatureVerifiesWithItsKeyOnly) {
    const std::string signature = Signature::sign(message_, keys_.privateKey);
    EXPECT_EQ(signature.size(), 88u);
    EXPECT_TRUE(Signature::verify(message_, signature, keys_.publicKey));
    // Texts read from files end in a newline; that must not matter.
    EXPECT_TRUE(Signature::verify(message_, signature + "\n", " " + keys_.publicKey + "\r\n"));
    EXPECT_FALSE(Signature::verify(message_, signature, Signature::generateKeyPair().publicKey));
}

TEST_F(SignatureTest, AnyChangeToMessageOrSignatureFails) {
    const std::string signature = Signature::sign(message_, keys_.privateKey);
    auto changedMessage = message_;
    // Flipping a single bit is certain to change the byte, whatever its value.
    changedMessage.back() ^= 0x01;
    EXPECT_FALSE(Signature::verify(changedMessage, signature, keys_.publicKey));
    auto longerMessage = message_;
    longerMessage.push_back(0);
    EXPECT_FALSE(Signature::verify(longerMessage, signature, keys_.publicKey));

    std::string changedSignature = signature;
    // The replacement always differs from the old character and is still valid base64, so the text
    // decodes and the signature itself has to be found wrong.
    changedSignature[10] = changedSignature[10] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(Signature::verify(message_, changedSignature, keys_.publicKey));
}

TEST_F(SignatureTest, UnreadableTextsFailVerificationWithoutThrowing) {
    const std::string signature = Signature::sign(message_, keys_.privateKey);
    // Each row pairs one bad text with one good one, so a refusal can only come from the bad side.
    // The last row cuts one character off the 44 of the public key.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", keys_.publicKey},
        {"not base64 at all!", keys_.publicKey},
        {signature.substr(0, 40), keys_.publicKey},             // too short
        {signature + signature, keys_.publicKey},               // too long
        {signature + " trailing", keys_.publicKey},             // text after the signature
        {signature, ""},
        {signature, keys_.privateKey},                          // a private key is not a public key
        {signature, keys_.publicKey.substr(0, 43)},
    };
    for (const auto& [sig, key] : cases) {
        EXPECT_FALSE(Signature::verify(message_, sig, key)) << "signature '" << sig << "' key '" << key << "'";
    }
}

TEST_F(SignatureTest, BadPrivateKeysAreRefused) {
    std::string damaged = keys_.privateKey;
    // The last characters encode the public half; changing them breaks the pair.
    damaged[80] = damaged[80] == 'A' ? 'B' : 'A';
    for (const std::string& key : {std::string(), keys_.publicKey, std::string("zzzz"), damaged}) {
        EXPECT_THROW(Signature::sign(message_, key), Error) << key;
        EXPECT_THROW(Signature::publicKeyOf(key), Error) << key;
    }
}

TEST_F(SignatureTest, FileRoundTripAndTampering) {
    testing::TempDir dir;
    const auto module = dir.file("VEMO.wexa");
    writeFile(module, "first build");
    Signature::signFile(module, keys_.privateKey);

    EXPECT_EQ(Signature::signaturePath(module), dir.file("VEMO.wexa.sig"));
    ASSERT_TRUE(std::filesystem::exists(dir.file("VEMO.wexa.sig")));
    EXPECT_TRUE(Signature::verifyFile(module, keys_.publicKey));

    // The new content has the same length and differs in its last letter only, so comparing sizes
    // would not notice it.
    writeFile(module, "first buile");
    EXPECT_FALSE(Signature::verifyFile(module, keys_.publicKey));

    std::filesystem::remove(dir.file("VEMO.wexa.sig"));
    EXPECT_FALSE(Signature::verifyFile(module, keys_.publicKey));
    EXPECT_FALSE(Signature::verifyFile(dir.file("missing.so"), keys_.publicKey));
    // Signing a missing file throws, where verifying one just answers false, and it must not leave
    // a stray signature behind.
    EXPECT_THROW(Signature::signFile(dir.file("missing.so"), keys_.privateKey), Error);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.so.sig")));
}

TEST_F(SignatureTest, EmptyFileCanBeSignedButAFolderIsNotAFile) {
    testing::TempDir dir;
    writeFile(dir.file("empty.so"), "");
    Signature::signFile(dir.file("empty.so"), keys_.privateKey);
    EXPECT_TRUE(Signature::verifyFile(dir.file("empty.so"), keys_.publicKey));

    std::filesystem::create_directory(dir.file("folder.so"));
    // The folder gets a signature that is valid for empty content. The refusal therefore cannot
    // come from a missing signature, and a folder wrongly read as an empty file would pass and be
    // noticed.
    std::filesystem::copy_file(dir.file("empty.so.sig"), dir.file("folder.so.sig"));
    EXPECT_FALSE(Signature::verifyFile(dir.file("folder.so"), keys_.publicKey));
}

}  // namespace
}  // namespace platform
