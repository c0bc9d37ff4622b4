// The three executables, run as a user runs them: keys, a published version, a live server.
#include <signal.h>
#include <sys/stat.h>

#include <httplib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "TestFiles.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"

namespace update_server {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using platform::testing::ChildProcess;
using testing::readFile;
using testing::writeFile;

class ToolsTest : public ::testing::Test {
protected:
    // The vector is taken by value so that the program can be put in front of it without touching
    // the caller's. File names in the arguments are relative to work_.
    ChildProcess::Result sign(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), VEMO_SIGN);
        return ChildProcess::run(arguments, {work_.path()});
    }
    // Passes root_ as the store, a folder that exists already. A test that needs the tool to
    // create its store has to run the program directly.
    ChildProcess::Result publish(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {VEMO_PUBLISH, "--root", root_.path().string()});
        return ChildProcess::run(arguments, {work_.path()});
    }
    // Only the first 44 characters are used, so whatever follows the key text in the file stays
    // out of the comparisons. demo.pub must have been made by keygen first.
    std::string publicKey() const { return readFile(work_.file("demo.pub")).substr(0, 44); }

    platform::testing::TempDir work_;  // the current folder of every tool
    platform::testing::TempDir root_;  // the server's store
};

TEST_F(ToolsTest, SignKeygenSignAndVerify) {
    const auto made = sign({"keygen", "demo.pub", "demo.priv"});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    struct stat info {};
    ASSERT_EQ(::stat(work_.file("demo.priv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_THAT(made.output, HasSubstr(publicKey()));  // for main.conf
    const std::string privateKey = readFile(work_.file("demo.priv"));
    // Both streams are searched, since a key printed in an error message would be exposed just as
    // much as one in the normal output.
    EXPECT_THAT(made.output + made.errors, Not(HasSubstr(privateKey.substr(0, 44))));

    // other.pub is a new name, so the existing demo.priv is what makes this fail. The next check
    // shows that the old key survived.
    const auto again = sign({"keygen", "other.pub", "demo.priv"});
    EXPECT_NE(again.exitCode, 0);
    EXPECT_EQ(readFile(work_.file("demo.priv")), privateKey);

    writeFile(work_.file("VEMO.wexa"), "client module");
    EXPECT_EQ(sign({"sign", "demo.priv", "VEMO.wexa"}).exitCode, 0);
    const std::string module = "client module";
    const std::vector<std::uint8_t> moduleBytes(module.begin(), module.end());
    EXPECT_TRUE(platform::ModuleSignature::holds(moduleBytes, readFile(work_.file("VEMO.wexa.sig")), publicKey()));
    // With neither --name nor --ver, the claim takes its name from the file, "VEMO", and version
    // 0.
    EXPECT_EQ(platform::ModuleSignature::read(readFile(work_.file("VEMO.wexa.sig"))),
              (platform::ModuleSignature::Claim{"VEMO", 0}));
    const auto valid = sign({"verify", "demo.pub", "VEMO.wexa"});
    EXPECT_EQ(valid.exitCode, 0) << valid.output;
    EXPECT_THAT(valid.output, HasSubstr("valid signature of VEMO version 0"));
    // Unlike a private key, a signature may be replaced: this writes over VEMO.wexa.sig, and the
    // verify below reads Piano 26 from it.
    EXPECT_EQ(sign({"sign", "demo.priv", "VEMO.wexa", "--name", "Piano", "--ver", "26"}).exitCode, 0);
    EXPECT_THAT(sign({"verify", "demo.pub", "VEMO.wexa"}).output, HasSubstr("valid signature of Piano version 26"));
    EXPECT_NE(sign({"sign", "demo.priv", "VEMO.wexa", "--name", "a b"}).exitCode, 0);

    // Just the last letter changes and the length stays the same, so verify has to depend on the
    // content itself.
    writeFile(work_.file("VEMO.wexa"), "client modulE");
    const auto tampered = sign({"verify", "demo.pub", "VEMO.wexa"});
    EXPECT_EQ(tampered.exitCode, 1);
    EXPECT_THAT(tampered.output, HasSubstr("INVALID"));
    // Exit code 1 means that the file could not be verified, including one that isn't there; 2
    // means that the call itself was unusable, through a wrong key or an unknown command.
    EXPECT_EQ(sign({"verify", "demo.pub", "missing.so"}).exitCode, 1);
    EXPECT_EQ(sign({"verify", "demo.priv", "VEMO.wexa"}).exitCode, 2);  // not a public key
    EXPECT_EQ(sign({"frobnicate"}).exitCode, 2);
}

TEST_F(ToolsTest, PublishedVersionsAreServedUntilSigterm) {
    ASSERT_EQ(sign({"keygen", "demo.pub", "demo.priv"}).exitCode, 0);
    writeFile(work_.file("vemo/lessons/one.xml"), "<lesson/>");
    writeFile(work_.file("build/client.so"), "client module v26");
    const auto published =
        publish({"--appid", "12", "--ver", "26", "--key", "demo.priv", "vemo/lessons/one.xml", "vemo/VEMO.wexa=build/client.so"});
    ASSERT_EQ(published.exitCode, 0) << published.errors;
    // Download mode takes neither an app nor a version. The module is stored as VEMO.so, whatever
    // its source file is called.
    const auto placed = publish({"--download", "--key", "demo.priv", "VEMO.so=build/client.so"});
    ASSERT_EQ(placed.exitCode, 0) << placed.errors;
    // This has to fail without using up version 27, which is published as a test version further
    // down.
    EXPECT_NE(publish({"--appid", "12", "--ver", "27", "vemo/README=build/client.so"}).exitCode, 0);

    const int port = platform::testing::freeLoopbackPort();
    ChildProcess server({VEMO_UPDATE_SERVER, "--root", root_.path().string(), "--port", std::to_string(port),
                         "--rate", "1000000"});
    // The server starts in a process of its own, so the first request has to wait until the port
    // accepts connections.
    ASSERT_TRUE(platform::testing::waitUntilListening(port)) << server.errors();
    httplib::Client client("127.0.0.1", port);

    // v is the version that the client has: 25 is offered 26, and later 26 is offered nothing
    // until 27 is released.
    auto reply = client.Get("/vado/?v=25&appid=12");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"code":0,"data":[{"list":["update.zip"],"ver":26}]})");
    const auto archive = client.Get("/vidaroda/12/26/update.zip");
    ASSERT_TRUE(archive);
    // zipEntries opens an archive by path, so the downloaded body is first saved to a file.
    writeFile(work_.file("fetched.zip"), archive->body);
    const auto entries = testing::zipEntries(work_.file("fetched.zip"));
    EXPECT_EQ(entries.at("vemo/lessons/one.xml"), "<lesson/>");
    const std::string module = entries.at("vemo/VEMO.wexa");
    EXPECT_TRUE(platform::ModuleSignature::holds(std::vector<std::uint8_t>(module.begin(), module.end()),
                                                 entries.at("vemo/VEMO.wexa.sig"), publicKey()));
    EXPECT_EQ(client.Get("/download/VEMO.so")->body, "client module v26");
    EXPECT_EQ(client.Get("/download/VEMO.so.sig")->status, 200);

    // A test version, seen only with the debug flag, then released — all without a restart.
    ASSERT_EQ(publish({"--appid", "12", "--ver", "27", "--debug", "vemo/lessons/one.xml"}).exitCode, 0);
    EXPECT_EQ(client.Get("/vado/?v=26&appid=12")->body, R"({"code":0,"data":[]})");
    EXPECT_THAT(client.Get("/vado/?v=26&debug=1&appid=12")->body, HasSubstr(R"("ver":27)"));
    ASSERT_EQ(publish({"--appid", "12", "--ver", "27", "--release"}).exitCode, 0);
    EXPECT_THAT(client.Get("/vado/?v=26&appid=12")->body, HasSubstr(R"("ver":27)"));
    // The path climbs out of the version folder and is answered with 400, not 404. Its line in the
    // log below shows that the dots reached the server as written.
    EXPECT_EQ(client.Get("/vidaroda/12/26/../../../etc/passwd")->status, 400);

    server.signal(SIGTERM);
    // The output is read after the exit because a request's log line may be written later than its
    // response; once the process has ended, nothing more can arrive.
    EXPECT_EQ(server.waitForExit(), 0);
    EXPECT_THAT(server.output(), HasSubstr("stopping on SIGTERM"));
    EXPECT_THAT(server.errors(), HasSubstr("GET /vado/?v=25&appid=12 200"));
    EXPECT_THAT(server.errors(), HasSubstr("GET /vidaroda/12/26/update.zip 200"));
    EXPECT_THAT(server.errors(), HasSubstr("GET /vidaroda/12/26/../../../etc/passwd 400"));
}

TEST_F(ToolsTest, AFailedPublicationLeavesNoStoreBehind) {
    writeFile(work_.file("lesson.txt"), "第一课");
    // Just a path, not a folder: its existence after a run tells whether the tool created the
    // store.
    const fs::path fresh = work_.file("store");
    const std::vector<std::vector<std::string>> failing = {
        {"--appid", "12", "--ver", "3", "missing.txt"},                                // a file that is not there
        {"--appid", "12", "--ver", "3", "--key", "no.key", "VEMO/VEMO.wexa=lesson.txt"},  // no key file
        {"--download", "missing.so"},
    };
    // Each list is copied because the program and its root are inserted at the front, while
    // failing itself is const.
    for (auto arguments : failing) {
        arguments.insert(arguments.begin(), {VEMO_PUBLISH, "--root", fresh.string()});
        const auto result = ChildProcess::run(arguments, {work_.path()});
        EXPECT_NE(result.exitCode, 0) << ::testing::PrintToString(arguments);
        // The prefix shows that the tool reported the failure itself, which a nonzero exit code
        // alone would not prove.
        EXPECT_THAT(result.errors, HasSubstr("vemo-publish: ")) << ::testing::PrintToString(arguments);
        EXPECT_FALSE(fs::exists(fresh)) << ::testing::PrintToString(arguments);
    }
    // The readable file comes first and the missing one second, so the message must name the file
    // that failed and not merely the first argument.
    const auto missing = ChildProcess::run({VEMO_PUBLISH, "--root", fresh.string(), "--appid", "12", "--ver", "3",
                                            "lesson.txt", "missing.txt"},
                                           {work_.path()});
    EXPECT_THAT(missing.errors, HasSubstr("cannot read missing.txt"));
    // A publication that succeeds makes the store.
    const auto made = ChildProcess::run({VEMO_PUBLISH, "--root", fresh.string(), "--appid", "12", "--ver", "3", "lesson.txt"},
                                        {work_.path()});
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    // No key was given, and none is needed as lesson.txt isn't a module. The archive gets the
    // default name update.zip.
    EXPECT_TRUE(fs::is_regular_file(fresh / "12" / "3" / "update.zip"));
}

TEST_F(ToolsTest, ServerStopsOnSigintOrSighupAndRefusesBadOptions) {
    // Each signal ends its server, so each pass starts a new one on a newly chosen port.
    for (const int signal : {SIGINT, SIGHUP}) {
        const int port = platform::testing::freeLoopbackPort();
        ChildProcess server({VEMO_UPDATE_SERVER, "--root", root_.path().string(), "--port", std::to_string(port)});
        ASSERT_TRUE(platform::testing::waitUntilListening(port)) << server.errors();
        server.signal(signal);
        EXPECT_EQ(server.waitForExit(), 0) << sigabbrev_np(signal);
        // sigabbrev_np leaves out the "SIG" part: for SIGINT it returns "INT", so the text looked
        // for is "stopping on SIGINT".
        EXPECT_THAT(server.output(), HasSubstr(std::string("stopping on SIG") + sigabbrev_np(signal)));
    }

    // Port 0 lets the system pick a free port, so in the lists that use it the port isn't the
    // cause of the refusal.
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "8080"},                                  // no root
        {"--root", root_.path().string()},                   // no port
        {"--root", root_.path().string(), "--port", "http"},
        {"--root", root_.path().string(), "--port", "0", "--rate", "0"},
        {"--root", root_.path().string(), "--port", "0", "--colour"},
        {"--root", root_.path().string(), "--port", "0", "--tls-cert", UPDATE_SERVER_TEST_DATA "/server.pem"},
        {"--root", root_.file("not-there").string(), "--port", "0"},  // would serve only 404s
    };
    for (auto arguments : bad) {
        arguments.insert(arguments.begin(), VEMO_UPDATE_SERVER);
        // A server that accepted one of these lists would go on serving instead of exiting by
        // itself, so the nonzero code and the prefixed message together show a refusal at the
        // start.
        const auto result = ChildProcess::run(arguments);
        EXPECT_NE(result.exitCode, 0) << ::testing::PrintToString(arguments);
        EXPECT_THAT(result.errors, HasSubstr("vemo-update-server: ")) << ::testing::PrintToString(arguments);
    }
}

}  // namespace
}  // namespace update_server
