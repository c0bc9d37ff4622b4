/*
 * Loads small fixture modules, from files and from bytes, and talks to them through the root
 * object that each load returns. The tests check that modules keep their code apart, that equal
 * bytes share one copy of the code, and that a module's timers run on the host's manually advanced
 * clock. The rest feeds the loader missing, foreign, cut or random input and reads the error
 * message, which has to name the module and mostly the reason.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/host/ModuleLoader.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

// The folder is set by the build through a macro and holds the prebuilt shared objects.
const std::filesystem::path kFixtures = HOST_FIXTURE_DIR;

std::string fixture(const char* name) {
    return (kFixtures / name).string();
}

using testing::readBytes;

// The message of the Error that fn raises, or "" when it raises none.
template <class Fn>
std::string errorOf(Fn fn) {
    // Only Error is caught. An exception of another type passes through and fails the test, so
    // callers also check that the loader raises its own kind.
    try {
        fn();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

using ModuleLoaderTest = testing::ManualClockTest;

TEST(ModuleFileName, NameWithoutExtensionIsTheSharedObject) {
    EXPECT_EQ(ModuleLoader::fileFor("/app/Upgrade"), "/app/Upgrade.so");
    EXPECT_EQ(ModuleLoader::fileFor("Upgrade"), "Upgrade.so");
    // An extension that is already there is kept, whatever it is; .so is added only to a name
    // without one.
    EXPECT_EQ(ModuleLoader::fileFor("/docs/VEMO.wexa"), "/docs/VEMO.wexa");
    EXPECT_EQ(ModuleLoader::fileFor("/app/piano.so"), "/app/piano.so");
}

TEST_F(ModuleLoaderTest, EachModuleFromFileHasItsOwnRootAndCode) {
    auto alpha = ModuleLoader::loadFile(fixture("alpha"));
    auto beta = ModuleLoader::loadFile(fixture("beta.so"));
    // Stops the test before a null root would be used below.
    ASSERT_TRUE(alpha && beta);
    EXPECT_EQ(alpha->call("name").toString(), "alpha");
    EXPECT_EQ(beta->call("name").toString(), "beta");
    // Both define fixture::word() with exported linkage; each must reach its own.
    EXPECT_EQ(alpha->call("word").toString(), "alpha word");
    EXPECT_EQ(beta->call("word").toString(), "beta word");
}

// Open descriptors of this process.
std::size_t openDescriptors() {
    // Listing the folder takes a descriptor of its own, which may be counted too. It is the same
    // in every call, so two counts can be compared.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

TEST_F(ModuleLoaderTest, SameBytesLoadTheirCodeOnceAndMakeANewRootEachTime) {
    const Bytes alphaBytes = readBytes(fixture("alpha.so"));
    auto first = ModuleLoader::loadBytes(alphaBytes, "alpha");
    // Counted after the first load, so what that load keeps open is included and the second load
    // must add nothing.
    const std::size_t descriptors = openDescriptors();
    auto second = ModuleLoader::loadBytes(alphaBytes, "alpha again");
    EXPECT_NE(first, second);
    EXPECT_EQ(second->call("name").toString(), "alpha");
    // The modules number their roots in a counter inside their own code. One shared copy goes on
    // counting, while a second copy would start again.
    EXPECT_EQ(second->get("made").toNumber(), first->get("made").toNumber() + 1) << "a second copy of the code";
    EXPECT_EQ(openDescriptors(), descriptors);

    // Other bytes under the same name, as after an update, are other code.
    auto beta = ModuleLoader::loadBytes(readBytes(fixture("beta.so")), "alpha");
    EXPECT_EQ(beta->call("name").toString(), "beta");
    EXPECT_EQ(beta->call("word").toString(), "beta word");
    // Loading alpha again after beta used its name shows that the bytes, not the name, decide
    // which code runs.
    EXPECT_EQ(ModuleLoader::loadBytes(alphaBytes, "alpha")->call("word").toString(), "alpha word");
}

TEST_F(ModuleLoaderTest, ModuleRunsOnTheProgramsEventLoop) {
    auto root = ModuleLoader::loadBytes(readBytes(fixture("alpha.so")), "alpha");
    root->call("later");
    // The module's timer is due after 10 ms: at 9 it must not have fired, one more makes it fire.
    advance(9);
    EXPECT_FALSE(root->get("fired").toBool());
    advance(1);
    EXPECT_TRUE(root->get("fired").toBool());
}

// RTLD_GLOBAL offers the library's symbols to objects loaded later, where they could be found
// before a module's own. The handle is not closed, so the library stays loaded for the rest of the
// process.
TEST_F(ModuleLoaderTest, ExportedRootFunctionOfAnotherObjectDoesNotReplaceTheModulesOwn) {
    // As if the program had linked a library exporting createModuleRoot to everyone.
    ASSERT_NE(dlopen(fixture("interposer.so").c_str(), RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
    EXPECT_EQ(ModuleLoader::loadFile(fixture("beta.so"))->call("name").toString(), "beta");
    EXPECT_EQ(ModuleLoader::loadBytes(readBytes(fixture("alpha.so")), "alpha")->call("name").toString(),
              "alpha");
}

TEST_F(ModuleLoaderTest, MissingFileNamesTheModule) {
    // The name is given without extension, but the message must show the file that was looked for.
    auto message = errorOf([] { ModuleLoader::loadFile(fixture("Nowhere")); });
    EXPECT_NE(message.find("module " + fixture("Nowhere.so")), std::string::npos) << message;
}

TEST_F(ModuleLoaderTest, WrongAbiIsRefusedWithBothNumbers) {
    auto message = errorOf([] { ModuleLoader::loadFile(fixture("wrong_abi.so")); });
    EXPECT_NE(message.find("wrong_abi.so"), std::string::npos) << message;
    EXPECT_NE(message.find("ABI 999"), std::string::npos) << message;
    EXPECT_NE(message.find("ABI 1"), std::string::npos) << message;
    // Loaded from bytes there is no file to name, so the message carries the name passed in.
    message = errorOf([] { ModuleLoader::loadBytes(readBytes(fixture("wrong_abi.so")), "Old"); });
    EXPECT_NE(message.find("module Old"), std::string::npos) << message;
}

TEST_F(ModuleLoaderTest, SharedObjectWithoutEntryPointIsRefused) {
    // An extension is a valid shared object, so it gets past the format checks and is refused for
    // the missing symbol.
    auto message = errorOf([] { ModuleLoader::loadFile(fixture("extensions/com.test.Echo.so")); });
    EXPECT_NE(message.find("has no entry point vemo_module_abi"), std::string::npos) << message;
}

TEST_F(ModuleLoaderTest, BytesThatAreNoCompleteModuleAreRefusedWithoutCrashing) {
    Bytes module = readBytes(fixture("alpha.so"));
    // Makes sure the slices taken below lie within the module.
    ASSERT_GT(module.size(), 4096u);
    Bytes noise(4096);
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    Bytes elfNoise = noise;
    std::copy(module.begin(), module.begin() + 16, elfNoise.begin());  // ELF identity, junk after

    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "not an ELF"},
        {"noise", noise, "not an ELF"},
        {"ELF identity, noise after", elfNoise, ""},
        {"header only", Bytes(module.begin(), module.begin() + 64), "truncated"},
        {"first half", Bytes(module.begin(), module.begin() + module.size() / 2), "truncated"},
        {"all but the last byte", Bytes(module.begin(), module.end() - 1), "truncated"},
    };
    for (const auto& c : cases) {
        auto message = errorOf([&] { ModuleLoader::loadBytes(c.bytes, "Broken"); });
        EXPECT_NE(message.find("module Broken cannot be loaded"), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
}

TEST_F(ModuleLoaderTest, TruncatedFileIsRefused) {
    testing::TempDir dir;
    Bytes module = readBytes(fixture("alpha.so"));
    // The stream is a temporary, closed at the end of the statement, so the cut file is complete
    // on disk before it is loaded.
    std::ofstream(dir.file("Cut.so"), std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size() * 2 / 3));
    auto message = errorOf([&] { ModuleLoader::loadFile(dir.file("Cut").string()); });
    EXPECT_NE(message.find("Cut.so cannot be loaded: truncated"), std::string::npos) << message;
}

}  // namespace
}  // namespace platform
