/*
 * Starts a real server on a loopback port over a temporary root and talks to it with an HTTP
 * client, comparing status, body, headers, log and timing. Queries say which versions are newer
 * than the client's, and file paths fetch what those answers name; several tests check that the
 * two agree. The root is changed before or during a run, with links, hidden files or new versions,
 * to see what the server offers and what it refuses.
 */
#include "UpdateServer.h"

#include <httplib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Publisher.h"
#include "RunningServer.h"
#include "TestFiles.h"
#include "VersionStore.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/io/Json.h"
#include "platform/testing/TempDir.h"

namespace update_server {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Ge;
using ::testing::HasSubstr;
using testing::RunningServer;
using testing::writeFile;

// The store that most tests start from: version 26 for everyone, version 27 for tests, and files
// for the two other download paths. outside_ holds a file that must not come out through any link
// or path.
class UpdateServerTest : public ::testing::Test {
protected:
    UpdateServerTest() {
        writeFile(root_.file("12/26/update.zip"), "zip of 26");
        writeFile(root_.file("12/27/Main.so.zip"), "zip of 27");
        // An empty file of this name makes 27 a test version. It isn't listed among the version's
        // files.
        writeFile(root_.file("12/27/.debug"), "");
        writeFile(root_.file("download/VEMO.so"), "repair module");
        writeFile(root_.file("download/VEMO.so.sig"), "signature\n");
        writeFile(root_.file("demo/down/vemo_sp.apk"), "installer");
        writeFile(outside_.file("secret.txt"), "outside the root");
    }

    // The rate is in bytes per second, and a test that doesn't examine pacing leaves it at 0.
    ServerOptions options(std::uint64_t rate = 0) const {
        ServerOptions o;
        o.root = root_.path();
        o.bytesPerSecond = rate;
        return o;
    }

    platform::testing::TempDir root_;
    platform::testing::TempDir outside_;
};

TEST_F(UpdateServerTest, AnswersTheQueryAtItsPath) {
    RunningServer running(options());
    httplib::Client client("127.0.0.1", running.port());

    // A client at 25 gets 26 but not 27, which takes debug=1 as in the next query. Versions come
    // newest first.
    auto reply = client.Get("/vado/?v=25&appid=12");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_THAT(reply->get_header_value("Content-Type"), HasSubstr("application/json"));
    EXPECT_EQ(reply->body, R"({"code":0,"data":[{"list":["update.zip"],"ver":26}]})");

    reply = client.Get("/vado/?v=25&debug=1&appid=12");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body,
              R"({"code":0,"data":[{"list":["Main.so.zip"],"ver":27},{"list":["update.zip"],"ver":26}]})");

    // A version that isn't a number gives status 400, and the body is still JSON, with code -1 in
    // place of 0.
    reply = client.Get("/vado/?v=x&appid=12");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    EXPECT_EQ(platform::Json::parse(reply->body).get("code").toNumber(), -1);

}

TEST_F(UpdateServerTest, MatchesRequestPathsExactly) {
    ServerOptions o = options();
    // The base path goes in front of vado and vidaroda but not of download, which stays at the
    // top.
    o.basePath = "/api/update/";
    RunningServer running(o);
    httplib::Client client("127.0.0.1", running.port());
    // The 404 cases drop the base path, put a part before it or slip one in behind it. A match on
    // the start or the end of the path alone would let some of them through. The query path also
    // needs its closing slash.
    const std::vector<std::pair<std::string, int>> cases = {
        {"/api/update/vado/?v=25&appid=12", 200},
        {"/api/update/vidaroda/12/26/update.zip", 200},
        {"/download/VEMO.so", 200},
        {"/vado/?v=25&appid=12", 404},
        {"/vidaroda/12/26/update.zip", 404},
        {"/api/update/vado", 404},
        {"/api/update/vado/x", 404},
        {"/x/api/update/vado/?v=25&appid=12", 404},
        {"/x/api/update/vidaroda/12/26/update.zip", 404},
        {"/api/update/vado/vidaroda/12/26/update.zip", 404},
        {"/api/update/x/vidaroda/12/26/update.zip", 404},
        {"/x/download/VEMO.so", 404},
    };
    for (const auto& [path, status] : cases) {
        const auto reply = client.Get(path.c_str());
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, status) << path;
    }
    // The running server took the options by value, so changing o doesn't touch it. A base path
    // without a leading slash is refused by the constructor, before anything is bound.
    o.basePath = "api/";
    EXPECT_THROW(UpdateServer{o}, platform::Error);
}

// The two archives, the two downloads and the installer come from different folders of the root.
// Contents differ, so a mix-up between paths would show.
TEST_F(UpdateServerTest, ServesTheFilesOfEachEndpoint) {
    RunningServer running(options());
    httplib::Client client("127.0.0.1", running.port());
    const std::vector<std::pair<std::string, std::string>> files = {
        {"/vidaroda/12/26/update.zip", "zip of 26"},
        {"/vidaroda/12/27/Main.so.zip", "zip of 27"},
        {"/download/VEMO.so", "repair module"},
        {"/download/VEMO.so.sig", "signature\n"},
        {"/demo/down/vemo_sp.apk", "installer"},
    };
    for (const auto& [path, content] : files) {
        const auto reply = client.Get(path.c_str());
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 200) << path;
        EXPECT_EQ(reply->body, content) << path;
        // The length is announced up front, which lets a client tell a complete body from one that
        // was cut off.
        EXPECT_EQ(reply->get_header_value("Content-Length"), std::to_string(content.size())) << path;
    }
    EXPECT_EQ(client.Get("/vidaroda/12/26/update.zip")->get_header_value("Content-Type"), "application/zip");
}

TEST_F(UpdateServerTest, MissingFilesAre404AndEscapesAreRefused) {
    // One link leads to a folder outside the root, the other to a single file there. Both targets
    // exist, so a refusal can't be mistaken for a missing file.
    fs::create_symlink(outside_.path(), root_.file("12/26/link"));
    fs::create_symlink(outside_.file("secret.txt"), root_.file("download/secret.txt"));
    RunningServer running(options());
    httplib::Client client("127.0.0.1", running.port());
    // 404 is for well-formed paths that lead to nothing, 400 for paths that aren't allowed
    // whatever the disk holds. Dots and slashes written as %2e and %2f count as the plain
    // characters. Version 026 is refused although folder 26 exists, so a version has just one
    // spelling.
    const std::vector<std::pair<std::string, int>> cases = {
        {"/vidaroda/12/26/missing.zip", 404},
        {"/vidaroda/12/99/update.zip", 404},
        {"/vidaroda/13/26/update.zip", 404},
        {"/download/VEMO.wexa", 404},
        {"/download/", 404},
        {"/elsewhere/update.zip", 404},
        {"/vidaroda/12/26/../../download/VEMO.so", 400},
        {"/vidaroda/12/26/%2e%2e/%2e%2e/%2e%2e/secret.txt", 400},
        {"/download/..%2f..%2fsecret.txt", 400},
        {"/download/../12/26/update.zip", 400},
        {"/vidaroda/12/26/link/secret.txt", 400},  // not appid/ver/file
        {"/download/secret.txt", 400},             // a link that leads out of the root
        {"/vidaroda/12/27/.debug", 400},           // hidden names are never served
        {"/vidaroda/12/026/update.zip", 400},
    };
    for (const auto& [path, status] : cases) {
        const auto reply = client.Get(path.c_str());
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, status) << path;
        // Checked besides the status, because an error response could still carry the content.
        EXPECT_THAT(reply->body, ::testing::Not(HasSubstr("outside the root"))) << path;
    }
}

TEST_F(UpdateServerTest, ListsOnlyWhatItServes) {
    writeFile(outside_.file("40/update.zip"), "a version outside the root");
    // Version 40 leads outside and must be missing from the list, as must escape.zip in 26.
    // Version 41 points to folder 26 inside the root, so it is listed with the same single file.
    fs::create_symlink(outside_.file("40"), root_.file("12/40"));
    fs::create_symlink(outside_.file("secret.txt"), root_.file("12/26/escape.zip"));
    fs::create_symlink(root_.file("12/26"), root_.file("12/41"));  // inside the root: served
    RunningServer running(options());
    httplib::Client client("127.0.0.1", running.port());

    const auto reply = client.Get("/vado/?v=0&debug=1&appid=12");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"code":0,"data":[{"list":["update.zip"],"ver":41},)"
                           R"({"list":["Main.so.zip"],"ver":27},{"list":["update.zip"],"ver":26}]})");
    // Every file in the answer is then requested, so the list can't offer something that the file
    // path refuses.
    const platform::Value offered = platform::Json::parse(reply->body);
    for (const auto& entry : offered.get("data").asList()) {
        for (const auto& name : entry.get("list").asList()) {
            const std::string path = "/vidaroda/12/" + std::to_string(entry.get("ver").toInt()) + "/" + name.asString();
            const auto file = client.Get(path.c_str());
            ASSERT_TRUE(file) << path;
            EXPECT_EQ(file->status, 200) << path;
        }
    }
    // Leaving 40 out of the list isn't enough: asking for it directly is refused too.
    EXPECT_EQ(client.Get("/vidaroda/12/40/update.zip")->status, 400);
}

TEST_F(UpdateServerTest, LogsEachRequestWithMethodPathQueryAndStatus) {
    RunningServer running(options());
    httplib::Client client("127.0.0.1", running.port());
    client.Get("/vado/?v=25&appid=12");
    client.Get("/vidaroda/12/26/missing.zip");
    client.Get("/download/VEMO.so");
    // Lines can come after the client has its reply, hence the wait for three. Contains checks
    // them without relying on their order.
    const auto log = running.waitForLog(3);
    EXPECT_THAT(log, Contains("GET /vado/?v=25&appid=12 200"));
    EXPECT_THAT(log, Contains("GET /vidaroda/12/26/missing.zip 404"));
    EXPECT_THAT(log, Contains("GET /download/VEMO.so 200"));
}

TEST_F(UpdateServerTest, VersionPublishedWhileRunningIsOfferedAtOnce) {
    RunningServer running(options());
    httplib::Client client("127.0.0.1", running.port());
    // Version 27 is a test version, so a client at 26 has nothing to fetch yet.
    EXPECT_EQ(client.Get("/vado/?v=26&appid=12")->body, R"({"code":0,"data":[]})");

    writeFile(root_.file("sources/lesson.xml"), "<lesson/>");
    // This store and the publisher share nothing with the server but the folder. The new version
    // can show up below only if the server looks at the disk again.
    const VersionStore store(root_.path());
    PublishRequest request;
    request.appId = "12";
    request.version = 28;
    // There is no module among the files, so the request needs no private key.
    request.files = {{"vemo/lesson.xml", root_.file("sources/lesson.xml")}};
    Publisher(store).publish(request);

    EXPECT_EQ(client.Get("/vado/?v=26&appid=12")->body, R"({"code":0,"data":[{"list":["update.zip"],"ver":28}]})");
    const auto file = client.Get("/vidaroda/12/28/update.zip");
    ASSERT_TRUE(file);
    EXPECT_EQ(testing::zipEntries(root_.file("12/28/update.zip")).at("vemo/lesson.xml"), "<lesson/>");
    // The body must be the archive byte for byte, not just a zip with equal entries.
    EXPECT_EQ(file->body, testing::readFile(root_.file("12/28/update.zip")));
}

// Counts the pieces a client receives; a paced body comes in many, with pauses between.
struct Received {
    std::string body;
    int pieces = 0;
    std::chrono::milliseconds elapsed{};
};

// The callback runs for each piece as it arrives, and returning true keeps the transfer going. The
// time includes connecting. A failed request isn't reported here, but shows as a missing or short
// body.
Received download(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    Received received;
    const auto start = std::chrono::steady_clock::now();
    client.Get(path.c_str(), [&](const char* data, std::size_t length) {
        received.body.append(data, length);
        ++received.pieces;
        return true;
    });
    received.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return received;
}

TEST_F(UpdateServerTest, RateSpreadsABodyOverSeveralPieces) {
    const std::string body(8000, 'x');
    writeFile(root_.file("12/30/big.zip"), body);
    RunningServer running(options(20000));  // 2000 bytes every tenth of a second

    const Received received = download(running.port(), "/vidaroda/12/30/big.zip");
    EXPECT_EQ(received.body, body);
    // 8000 bytes at 2000 a step make four steps. The network may split a step further, so the
    // count is a lower bound.
    EXPECT_THAT(received.pieces, Ge(4));
    // Four pieces, the last no earlier than 0.3 s after the first: a loose lower bound only.
    EXPECT_THAT(received.elapsed.count(), Ge(250));
}

TEST_F(UpdateServerTest, StopEndsAPacedTransferEarly) {
    writeFile(root_.file("12/30/huge.zip"), std::string(200000, 'x'));
    // Held by pointer so that the server can be destroyed in the middle of the test, while its
    // root still exists.
    auto running = std::make_unique<RunningServer>(options(1000));  // would take 200 s
    // Written by the client's thread and read by this one, hence atomic.
    std::atomic<std::size_t> receivedBytes{0};
    // The port is copied into the lambda, so the thread doesn't touch running, which is reset
    // while it works.
    std::thread client([&, port = running->port()] {
        httplib::Client("127.0.0.1", port).Get("/vidaroda/12/30/huge.zip", [&](const char*, std::size_t length) {
            receivedBytes += length;
            return true;
        });
    });
    // Stop once the body has begun, so that the transfer is in progress.
    for (int i = 0; i < 1000 && receivedBytes == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Not an ASSERT: that would leave the function with the thread still joinable, and its
    // destructor would end the whole program.
    EXPECT_GT(receivedBytes.load(), 0u);
    running.reset();  // returns only once the transfer has ended
    // Joining comes after the stop, since the client keeps reading as long as the body goes on.
    client.join();
    // Less than the full 200000 bytes shows that the stop cut the transfer and didn't wait for its
    // end.
    EXPECT_LT(receivedBytes.load(), 200000u);
}

TEST_F(UpdateServerTest, ServesHttpsWithACertificate) {
    ServerOptions o = options();
    o.tlsCertificate = UPDATE_SERVER_TEST_DATA "/server.pem";
    o.tlsPrivateKey = UPDATE_SERVER_TEST_DATA "/server.key";
    RunningServer running(o);
    EXPECT_TRUE(running.server().usesTls());
    httplib::SSLClient client("127.0.0.1", running.port());
    // The server's own certificate serves as the client's authority. With verification on, a reply
    // proves that the server presented this certificate and holds its key.
    client.set_ca_cert_path(UPDATE_SERVER_TEST_DATA "/server.pem");
    client.enable_server_certificate_verification(true);
    const auto reply = client.Get("/vado/?v=0&appid=12");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->body, R"({"code":0,"data":[{"list":["update.zip"],"ver":26}]})");
}

TEST_F(UpdateServerTest, UnusableTlsFilesAreRefused) {
    ServerOptions o = options();
    // A certificate without a key is refused by the constructor. Setting the key to a file that
    // exists but holds plain text must fail as well, so the content is checked and not just the
    // path.
    o.tlsCertificate = UPDATE_SERVER_TEST_DATA "/server.pem";
    EXPECT_THROW(UpdateServer{o}, platform::Error);
    o.tlsPrivateKey = root_.file("download/VEMO.so");
    EXPECT_THROW(UpdateServer{o}, platform::Error);
}

}  // namespace
}  // namespace update_server
