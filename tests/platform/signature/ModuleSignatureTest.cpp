// Module signatures bind the bytes to the module's name and version: each part of the text
// changed alone makes it fail, and it holds for the bytes, key and claim it was made with.
#include "platform/io/ModuleSignature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/io/Signature.h"
#include "platform/io/TrustedCode.h"

namespace platform {
namespace {

using Claim = ModuleSignature::Claim;

// Copies exactly the characters of the view, with no terminating zero, so the signed bytes are the
// text and nothing more.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Replaces the first match only. When from does not occur, find gives npos and
// std::string::replace throws std::out_of_range, so a misspelt pattern fails the test instead of
// checking an unchanged signature.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

class ModuleSignatureTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and signature_ is made from both
    // keys_ and protractor_, so it has to stay last.
    Signature::KeyPair keys_ = Signature::generateKeyPair();
    // The literal is split because a hex escape takes every hex digit that follows: the E of ELF
    // would otherwise become part of \x7f.
    std::vector<std::uint8_t> protractor_ = bytesOf("\x7f" "ELF protractor code");
    std::string signature_ = ModuleSignature::sign(protractor_, {"Protractor", 26}, keys_.privateKey);
};

TEST_F(ModuleSignatureTest, HoldsForItsBytesNameAndVersionOnly) {
    // rfind from position 0 can match only at the start, which makes this a prefix test. What
    // follows the last space depends on the new key pair, so it is not compared.
    EXPECT_EQ(signature_.rfind("vemo module signature\nname Protractor\nversion 26\nsignature ", 0), 0u) << signature_;
    EXPECT_EQ(ModuleSignature::read(signature_), (Claim{"Protractor", 26}));
    EXPECT_TRUE(ModuleSignature::holds(protractor_, signature_, keys_.publicKey));
    EXPECT_TRUE(ModuleSignature::holds(protractor_, replaced(signature_, "\n", "\r\n") + "\n\n", keys_.publicKey));

    // Each row takes the valid bytes, text and key and departs from them in one place. The bare
    // signature is made over the same bytes with the same key, but has no claim lines.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string text;
        std::string key;
    } refused[] = {
        {"another name", protractor_, replaced(signature_, "name Protractor", "name Piano"), keys_.publicKey},
        {"another version", protractor_, replaced(signature_, "version 26", "version 27"), keys_.publicKey},
        {"other bytes", bytesOf("\x7f" "ELF piano code"), signature_, keys_.publicKey},
        {"another key", protractor_, signature_, Signature::generateKeyPair().publicKey},
        {"a bare signature", protractor_, Signature::sign(protractor_, keys_.privateKey), keys_.publicKey},
    };
    for (const auto& c : refused) EXPECT_FALSE(ModuleSignature::holds(c.bytes, c.text, c.key)) << c.what;
}

TEST_F(ModuleSignatureTest, OnlyTheWholeFormReads) {
    // read gets neither bytes nor key, so these texts are turned down for their form alone.
    // 2147483648 is 2^31, one more than a signed 32-bit number holds.
    const std::string texts[] = {
        "",
        Signature::sign(protractor_, keys_.privateKey),
        replaced(signature_, "vemo module signature", "vemo module"),
        replaced(signature_, "name Protractor", "name ../Protractor"),
        replaced(signature_, "name Protractor", "name "),
        replaced(signature_, "version 26", "version -1"),
        replaced(signature_, "version 26", "version 2147483648"),
        replaced(signature_, "version 26", "version 26x"),
        replaced(signature_, "\nsignature ", "\nsignature\n"),
        signature_ + "extra line\n",
    };
    for (const auto& text : texts) EXPECT_EQ(ModuleSignature::read(text), std::nullopt) << text;
    EXPECT_THROW(ModuleSignature::sign(protractor_, {"a b", 1}, keys_.privateKey), Error);
    // 0x80000000 is the same 2147483648 that read refuses above.
    EXPECT_THROW(ModuleSignature::sign(protractor_, {"Piano", 0x80000000u}, keys_.privateKey), Error);
}

TEST_F(ModuleSignatureTest, ModulesAreNamedByTheirFileWithoutFolderAndExtension) {
    // Both kinds of slash end a folder, and just the last extension goes: lib.extra.so gives
    // lib.extra.
    const std::pair<const char*, const char*> cases[] = {
        {"Piano.so", "Piano"},   {"VEMO/plugins/Piano.so", "Piano"}, {"VEMO.wexa", "VEMO"},
        {"VEMO.so", "VEMO"},     {"Upgrade", "Upgrade"},             {"lib.extra.so", "lib.extra"},
        {"dir\\Thing.so", "Thing"},
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(ModuleSignature::moduleName(file), name) << file;
}

TEST_F(ModuleSignatureTest, TrustedCodeSaysWhyAModuleIsRefused) {
    const std::string key = keys_.publicKey;
    EXPECT_EQ(TrustedCode::refusal(protractor_, signature_, "Protractor", key), std::nullopt);
    const struct {
        std::optional<std::string> signature;
        const char* name;
        std::string why;
    } cases[] = {
        {signature_, "Piano", "is signed as the module Protractor, not Piano"},
        {std::nullopt, "Protractor", "has no signature"},
        {replaced(signature_, "version 26", "version 25"), "Protractor", "has a wrong signature"},
        {Signature::sign(protractor_, keys_.privateKey), "Protractor", "has a signature that names no module"},
    };
    for (const auto& c : cases) {
        const auto why = TrustedCode::refusal(protractor_, c.signature, c.name, key);
        // Stops the test here when there is no refusal, because the next line dereferences it.
        ASSERT_TRUE(why) << c.why;
        EXPECT_EQ(why->rfind(c.why, 0), 0u) << *why;
    }
    EXPECT_NE(TrustedCode::refusal(protractor_, signature_, "Protractor", "not a key"), std::nullopt);
}

}  // namespace
}  // namespace platform
