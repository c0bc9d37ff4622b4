/*
 * Runs the update client against a loopback server and a temporary documents directory, and checks
 * its queries, its events and the files it leaves. A typical test writes main.conf with install(),
 * sets the answer with reply(), calls start() and pumps the loop until "error" or "complete"
 * arrives. The installed ver ties the runs together: it rises only when a version has been dealt
 * with, so the next start asks from there. The last tests cover file URLs, configuration text and
 * interrupted rewrites without running a client.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/ConfigFile.h"
#include "launcher/HotUpdate.h"
#include "platform/core/Event.h"
#include "platform/io/Directory.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/io/StandardFolders.h"
#include "platform/io/XmlDocument.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"
#include "tests/launcher/support/LoopPump.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using launcher::HotUpdate;
using launcher_tests::TestArchive;

// A documents directory with an installed client "VEMO", an update service on loopback,
// and a client whose notifications are recorded in order.
class HotUpdateTest : public platform::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        platform::StandardFolders::setDocumentsDirectory(docs_.path());
    }
    // The client goes first, while the clock, the server and the documents directory it works with
    // are still in place.
    void TearDown() override {
        client_.reset();
        platform::StandardFolders::useDefaults();
        ManualClockTest::TearDown();
    }

    platform::Directory documents() const { return platform::Directory::writable(docs_.path()); }

    // main.conf with the given ver and extra settings; updateURL points at the server.
    void install(const std::string& ver, const std::string& extra = {}, const std::string& file = "main.conf") {
        // The whole file is replaced, so settings from an earlier case do not linger. The extra
        // text goes in as raw XML and must be well-formed elements.
        documents().writeText("VEMO/" + file, "<?xml version=\"1.0\"?><!-- packaged --><config><appid>12</appid><ver>" +
                                                  ver + "</ver><updateURL>" + server_.url("/api/vado/") +
                                                  "</updateURL>" + extra + "</config>");
    }

    void reply(const std::string& json) { server_.serve("/api/vado/", json, "application/json"); }

    // Listeners are attached only after the constructor returns, yet "localversion" is still
    // recorded: the client sends its events later, from the loop. That is also why a test can add
    // its own listener after start(). A client from an earlier start is destroyed by the
    // assignment, once the new one has been built.
    void start(bool backup = false) {
        client_ = std::make_unique<HotUpdate>(true, "VEMO", backup, "http://installer.test/demo/down/vemo_sp.apk");
        for (const char* type : {HotUpdate::LOCAL_VERSION, HotUpdate::VERSION, HotUpdate::ERROR, HotUpdate::COMPLETE}) {
            client_->addEventListener(type, [this](platform::Event& e) {
                events_.push_back(e.type());
                // Reading ver from disk inside the listener shows that the configuration was
                // already written when the event was sent.
                if (e.type() == HotUpdate::VERSION) versions_.push_back(installedVer());
            });
        }
        // Progress is only counted. Its number of reports depends on how the data arrives, so in
        // events_ it would spoil the exact comparisons.
        client_->addEventListener(HotUpdate::PROGRESS, [this](platform::Event&) { ++progressReports_; });
    }

    // Only the last event is looked at, so a test that starts again must clear events_ first; an
    // old "complete" or "error" would make runToEnd() return before the new run has done anything.
    bool finished() const {
        return !events_.empty() && (events_.back() == HotUpdate::ERROR || events_.back() == HotUpdate::COMPLETE);
    }
    // A failed ASSERT_TRUE leaves only this helper, so the calling test goes on to its own checks
    // after a run that never ended.
    void runToEnd() { ASSERT_TRUE(launcher_tests::pumpUntil([this] { return finished(); })); }
    // A later start, after a run that ended with "error": it asks with the query given and
    // completes at the installed ver given.
    void expectNextStartCompletes(const std::string& query, const std::string& ver) {
        events_.clear();
        start();
        runToEnd();
        EXPECT_EQ(lastQuery(), query);
        EXPECT_EQ(events_.back(), "complete");
        EXPECT_EQ(installedVer(), ver);
    }

    // "<missing>" tells a configuration that cannot be read from one whose ver is empty.
    std::string installedVer(const std::string& file = "main.conf") const {
        auto conf = platform::ConfigFile::read(documents(), "VEMO/" + file);
        return conf ? conf->text("ver") : "<missing>";
    }
    // The server keeps the requests of all starts, so the last match is the query of the latest
    // one. With no query at all the result is empty.
    std::string lastQuery() const {
        std::string query;
        for (const auto& r : server_.requests())
            if (r.path == "/api/vado/") query = r.query;
        return query;
    }

    platform::testing::TempDir docs_;
    platform::testing::HttpTestServer server_;
    std::unique_ptr<HotUpdate> client_;
    std::vector<std::string> events_;
    std::vector<std::string> versions_;  // the installed ver at each "version"
    int progressReports_ = 0;
};

TEST_F(HotUpdateTest, NothingToUpdateCompletesWithTheLocalVersion) {
    install("1025");
    reply(R"({"code":0,"data":[]})");
    start();
    runToEnd();
    EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "complete"}));
    EXPECT_EQ(client_->localVersion(), 1025);
    // Versions are exchanged relative to the base version, 1000 by default: 1025 - 1000 = 25.
    EXPECT_EQ(client_->version(), 25);
    EXPECT_EQ(client_->ver2string(client_->version()), "2.0.25");
    EXPECT_EQ(lastQuery(), "v=25&appid=12");
}

TEST_F(HotUpdateTest, QueryCarriesTheRelativeVersionAndTheDebugFlagBeforeTheAppId) {
    struct Case {
        const char* ver;
        const char* extra;
        const char* query;
        const char* rewritten;  // ver after start, "" when not rewritten
    };
    // The query carries ver less the base version: 2030 - 2000 = 30, and 900 - 1000 is held at 0.
    // A dotted ver is first turned into a plain one and written back: 1.7.25 becomes 1025, which
    // asks with 25, while 1.8.3 becomes 1000, which asks with 0.
    const Case cases[] = {
        {"1025", "", "v=25&appid=12", ""},
        {"1025", "<versionDebug>1</versionDebug>", "v=25&debug=1&appid=12", ""},
        {"1025", "<versionDebug>0</versionDebug>", "v=25&appid=12", ""},
        {"900", "", "v=0&appid=12", ""},
        {"1.7.25", "", "v=25&appid=12", "1025"},
        {"1.8.3", "", "v=0&appid=12", "1000"},
        {"2030", "<baseVersion>2000</baseVersion>", "v=30&appid=12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ver) + c.extra);
        events_.clear();
        versions_.clear();
        install(c.ver, c.extra);
        // A reply without "data" counts as one with nothing to update.
        reply(R"({"code":0})");
        start();
        runToEnd();
        EXPECT_EQ(lastQuery(), c.query);
        // Rewriting a dotted ver sends "version" although nothing was downloaded, so this event
        // means that ver was written, not that files came.
        if (*c.rewritten) {
            EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "version", "complete"}));
            EXPECT_EQ(versions_, std::vector<std::string>{c.rewritten});
        } else {
            EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "complete"}));
            EXPECT_EQ(installedVer(), c.ver);
        }
    }
}

TEST_F(HotUpdateTest, FailuresOfTheQueryAreOneError) {
    struct Case {
        const char* name;
        std::function<void(platform::testing::HttpTestServer&)> serve;
    };
    // The first reply lists a usable version 26 next to its error code, so the check that a.zip
    // was never requested shows that the code alone stops the run.
    const Case cases[] = {
        {"code -2", [](auto& s) { s.serve("/api/vado/", R"({"code":-2,"data":[{"ver":26,"list":["a.zip"]}]})"); }},
        {"code -1", [](auto& s) { s.serve("/api/vado/", R"({"code":-1})"); }},
        {"not JSON", [](auto& s) { s.serve("/api/vado/", "<html>busy</html>"); }},
        {"status 500", [](auto& s) { s.serveStatus("/api/vado/", 500); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        install("1025");
        c.serve(server_);
        start();
        runToEnd();
        EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "error"}));
        EXPECT_EQ(server_.requestCount("/api/vidaroda/12/26/a.zip"), 0u);
    }
}

// Without main.conf the run fails before a local version is known, so "error" stands alone. With a
// ver but no updateURL the local version is announced first and the error follows.
TEST_F(HotUpdateTest, MissingConfigurationOrUpdateUrlIsAnError) {
    start();
    runToEnd();
    EXPECT_EQ(events_, std::vector<std::string>{"error"});

    events_.clear();
    documents().writeText("VEMO/main.conf", "<config><ver>1025</ver></config>");
    start();
    runToEnd();
    EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "error"}));
}

TEST_F(HotUpdateTest, VersionsAreAppliedOldestFirstAndRaiseTheConfiguration) {
    install("1025");
    // The newer version is listed first and one ver is a string, so neither the order of the reply
    // nor the type of the number may matter.
    reply(R"({"code":0,"data":[{"ver":27,"list":["c.zip"]},{"ver":"26","list":["a.zip","b.zip"]}]})");
    // VEMO/a.txt is in all three archives with different text, so its final content shows which
    // one was applied last. An entry without a dot in its name, such as LICENSE, is not unpacked.
    server_.serve("/api/vidaroda/12/26/a.zip", TestArchive::make({{"VEMO/", ""}, {"VEMO/a.txt", "A26"}, {"VEMO/LICENSE", "no dot"}}));
    server_.serve("/api/vidaroda/12/26/b.zip", TestArchive::make({{"VEMO/sub/b.txt", "B26"}, {"VEMO/a.txt", "A26b"}}));
    server_.serve("/api/vidaroda/12/27/c.zip", TestArchive::make({{"VEMO/a.txt", "A27"}}));
    start();
    runToEnd();

    // There is one "version" for each version, not for each file: 26 has two archives and still
    // sends one.
    EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "version", "version", "complete"}));
    EXPECT_EQ(versions_, (std::vector<std::string>{"1026", "1027"}));
    EXPECT_EQ(client_->version(), 27);
    EXPECT_EQ(client_->filesListed(), 3);
    EXPECT_EQ(client_->filesDownloaded(), 3);
    EXPECT_GT(progressReports_, 0);
    EXPECT_EQ(documents().readText("VEMO/a.txt"), "A27");
    EXPECT_EQ(documents().readText("VEMO/sub/b.txt"), "B26");
    EXPECT_FALSE(documents().exists("VEMO/LICENSE"));
    std::vector<std::string> order;
    // Requests are kept in order of arrival, so this also proves that one query serves the whole
    // run.
    for (const auto& r : server_.requests()) order.push_back(r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/api/vado/", "/api/vidaroda/12/26/a.zip", "/api/vidaroda/12/26/b.zip",
                                               "/api/vidaroda/12/27/c.zip"}));
    // The rewrite keeps every element and drops the declaration and comments.
    const std::string conf = *documents().readText("VEMO/main.conf");
    EXPECT_EQ(conf.find("<?xml"), std::string::npos);
    EXPECT_EQ(conf.find("packaged"), std::string::npos);
    EXPECT_NE(conf.find("<appid>12</appid>"), std::string::npos);
}

// Content the client refuses (not a zip, an escaping entry) is skipped and its version
// written: fetching it again would bring the same content.
TEST_F(HotUpdateTest, RefusedUpdateFilesAreSkippedAndTheirVersionStillWritten) {
    install("1025");
    // Applied from the oldest, the run meets junk.zip, evil.zip and crc.zip before good.zip, so
    // the good one arrives only if each refusal lets the run go on.
    reply(R"({"code":0,"data":[{"ver":29,"list":["good.zip"]},{"ver":28,"list":["crc.zip"]},{"ver":27,"list":["evil.zip"]},{"ver":26,"list":["junk.zip"]}]})");
    server_.serve("/api/vidaroda/12/26/junk.zip", std::string("this is no zip archive"));
    // The directory is intact, the stored content of the one entry is not.
    auto damaged = TestArchive::make({{"VEMO/d.txt", std::string(64, 'd')}});
    // The fixed part of a ZIP local header takes 30 bytes and the name VEMO/d.txt 10, which gives
    // offset 40. An XOR with a nonzero value is sure to change the byte, so the stored checksum no
    // longer matches.
    damaged[30 + 10] ^= 0x5a;  // first content byte, after the local header and the name
    server_.serve("/api/vidaroda/12/28/crc.zip", damaged);
    server_.serve("/api/vidaroda/12/27/evil.zip",
                  TestArchive::make({{"VEMO/fine.txt", "fine"}, {"VEMO/../../outside.txt", "escaped"}}));
    server_.serve("/api/vidaroda/12/29/good.zip", TestArchive::make({{"VEMO/good.txt", "good"}}));
    start();
    runToEnd();

    EXPECT_EQ(versions_, (std::vector<std::string>{"1026", "1027", "1028", "1029"}));
    EXPECT_EQ(events_.back(), "complete");
    // Only an archive that was applied counts as downloaded: one of the four that arrived.
    EXPECT_EQ(client_->filesDownloaded(), 1);
    EXPECT_EQ(documents().readText("VEMO/good.txt"), "good");
    // The archive with an escaping entry is refused whole.
    EXPECT_FALSE(documents().exists("VEMO/fine.txt"));
    // VEMO/.. is the documents directory itself and the second .. its parent, so this is where the
    // entry would have landed.
    EXPECT_FALSE(std::filesystem::exists(docs_.path().parent_path() / "outside.txt"));
    EXPECT_TRUE(log().contains("refused evil.zip"));
    EXPECT_TRUE(log().contains("skipped crc.zip"));
    EXPECT_FALSE(documents().exists("VEMO/d.txt"));
}

TEST_F(HotUpdateTest, AModuleSignedForAnotherVersionIsRefusedWithItsArchive) {
    install("1025");
    const auto keys = platform::Signature::generateKeyPair();
    const std::string piano = "piano build of version 26";
    // The signature binds the bytes to the name Piano and to version 26. The archive of version 26
    // agrees with that; the same pair inside the archive listed as version 30 does not, although
    // bytes and signature still fit each other.
    const std::string signature26 =
        platform::ModuleSignature::sign(std::vector<std::uint8_t>(piano.begin(), piano.end()), {"Piano", 26}, keys.privateKey);
    reply(R"({"code":0,"data":[{"ver":30,"list":["old.zip"]},{"ver":26,"list":["piano.zip"]}]})");
    server_.serve("/api/vidaroda/12/26/piano.zip",
                  TestArchive::make({{"VEMO/plugins/Piano.so", piano}, {"VEMO/plugins/Piano.so.sig", signature26}}));
    // A hostile service offers the older signed build again, as version 30.
    server_.serve("/api/vidaroda/12/30/old.zip",
                  TestArchive::make({{"VEMO/lesson.txt", "第三课"}, {"VEMO/plugins/Piano.so", piano},
                                     {"VEMO/plugins/Piano.so.sig", signature26}}));
    start();
    runToEnd();

    EXPECT_EQ(events_.back(), "complete");
    EXPECT_EQ(client_->filesDownloaded(), 1);
    EXPECT_EQ(documents().readText("VEMO/plugins/Piano.so.sig"), signature26);  // from version 26
    EXPECT_FALSE(documents().exists("VEMO/lesson.txt"));  // nothing of the refused archive
    EXPECT_TRUE(log().contains("refused old.zip: VEMO/plugins/Piano.so.sig signs Piano of version 26, not of the "
                               "version 30 it arrives in"));
}

// A file that does not arrive ends the run with "error" before its version is written; a
// later start asks from the last whole version and ends with every file.
TEST_F(HotUpdateTest, InterruptedDownloadIsAnErrorAndTheNextStartCompletesTheUpdate) {
    install("1025");
    // c.zip comes before Main.so.zip within version 27, so the run fails when part of that version
    // has already arrived. The ver must stay at 1026 all the same, or the next start would never
    // ask for the missing module.
    reply(R"({"code":0,"data":[{"ver":27,"list":["c.zip","Main.so.zip"]},{"ver":26,"list":["a.zip"]}]})");
    const auto a = TestArchive::make({{"VEMO/a.txt", "A"}});
    const auto c = TestArchive::make({{"VEMO/c.txt", "C"}});
    const auto main = TestArchive::make({{"VEMO/Main.so", std::string(4096, 'm')}});
    server_.serve("/api/vidaroda/12/26/a.zip", a);
    server_.serve("/api/vidaroda/12/27/c.zip", c);
    const std::string mainPath = "/api/vidaroda/12/27/Main.so.zip";
    const struct {
        const char* name;
        std::function<void()> cut;
    } cuts[] = {
        {"dropped mid-body", [&] { server_.serveDropped(mainPath, std::string(100, 'x'), main.size()); }},
        {"not found", [&] { server_.serveStatus(mainPath, 404); }},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        // The case before ended at 1027; without going back to 1025 there would be nothing left to
        // fetch.
        install("1025");
        events_.clear();
        versions_.clear();
        cut.cut();
        start();
        runToEnd();
        EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "version", "error"}));
        EXPECT_EQ(installedVer(), "1026");
        EXPECT_TRUE(log().contains("download of Main.so.zip failed"));

        // The reply still lists version 26 as well, which the next start must pass over now that
        // 26 is installed.
        server_.serve(mainPath, main);
        expectNextStartCompletes("v=26&appid=12", "1027");
        EXPECT_EQ(documents().readText("VEMO/Main.so"), std::string(4096, 'm'));
        EXPECT_EQ(documents().readText("VEMO/c.txt"), "C");
    }
}

// An update file that arrives but cannot be saved is lost like one that did not arrive:
// its version stays unwritten and the next start fetches it again.
TEST_F(HotUpdateTest, UpdateFileThatCannotBeSavedIsAnErrorAndFetchedAgain) {
    install("1025");
    reply(R"({"code":0,"data":[{"ver":27,"list":["Main.so.zip"]},{"ver":26,"list":["a.zip"]}]})");
    server_.serve("/api/vidaroda/12/26/a.zip", TestArchive::make({{"VEMO/a.txt", "A"}}));
    server_.serve("/api/vidaroda/12/27/Main.so.zip", TestArchive::make({{"VEMO/Main.so", "new module"}}));
    start();
    // Once version 26 is in, a folder stands where the next archive must be saved.
    const auto archive = docs_.path() / HotUpdate::kUpdateArchive;
    // Runs after the recording listener from start(), when version 26 has been written. The inner
    // folder makes the obstacle non-empty, so removing the single path cannot clear it. The path
    // is captured by copy because the client keeps the listener until TearDown, after the test's
    // locals are gone.
    client_->addEventListener(HotUpdate::VERSION, [archive](platform::Event&) {
        std::filesystem::remove(archive);
        std::filesystem::create_directories(archive / "in-the-way");
    });
    runToEnd();
    EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "version", "error"}));
    EXPECT_EQ(installedVer(), "1026");
    EXPECT_FALSE(documents().exists("VEMO/Main.so"));
    EXPECT_TRUE(log().contains("could not save Main.so.zip"));

    // The obstacle must go before the next start. That start makes a new client without the
    // listener above, so it is not put back.
    std::filesystem::remove_all(archive);
    expectNextStartCompletes("v=26&appid=12", "1027");
    EXPECT_EQ(documents().readText("VEMO/Main.so"), "new module");
}

// Entries of the wrong shape, and versions at or below the installed one, change nothing.
// A sound archive whose files cannot be written (here a file stands where one of its
// folders must go, as a full disk would stop it) is an error too, not skipped.
TEST_F(HotUpdateTest, UpdateFileThatCannotBeUnpackedIsAnErrorAndFetchedAgain) {
    install("1025");
    reply(R"({"code":0,"data":[{"ver":27,"list":["Main.so.zip"]},{"ver":26,"list":["a.zip"]}]})");
    server_.serve("/api/vidaroda/12/26/a.zip", TestArchive::make({{"VEMO/a.txt", "A"}}));
    server_.serve("/api/vidaroda/12/27/Main.so.zip", TestArchive::make({{"VEMO/lib/Main.so", "new module"}}));
    const auto blocker = docs_.path() / "VEMO" / "lib";
    std::filesystem::create_directories(blocker.parent_path());
    documents().writeText("VEMO/lib", "in the way");
    start();
    runToEnd();
    // The archive is sound and may fit on the next try, so its version stays unwritten. This
    // differs from a damaged archive, whose version is written because the same content would come
    // again.
    EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "version", "error"}));
    EXPECT_EQ(installedVer(), "1026");
    EXPECT_TRUE(log().contains("could not unpack Main.so.zip"));

    std::filesystem::remove(blocker);
    expectNextStartCompletes("v=26&appid=12", "1027");
    EXPECT_EQ(documents().readText("VEMO/lib/Main.so"), "new module");
}

TEST_F(HotUpdateTest, MalformedOrOlderEntriesNeverLowerTheInstalledVersion) {
    // The first reply has a number, a null and an object whose ver and list have the wrong types;
    // it also lacks "code", which is no error. The second has a version equal to the installed 25
    // and one below it: equal is not enough to be taken.
    const char* replies[] = {
        R"({"data":[5,null,{"ver":"abc","list":"x"}]})",
        R"({"code":0,"data":[{"ver":25,"list":["a.zip"]},{"ver":3,"list":["b.zip"]}]})",
    };
    for (const char* json : replies) {
        SCOPED_TRACE(json);
        install("1025");
        events_.clear();
        reply(json);
        start();
        runToEnd();
        EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "complete"}));
        EXPECT_EQ(installedVer(), "1025");
        EXPECT_EQ(client_->version(), 25);
        EXPECT_EQ(client_->ver2string(client_->version()), "2.0.25");
    }
    // A legacy ver is asked from its relative version, and nothing below that is taken either.
    install("1.7.25");
    events_.clear();
    reply(R"({"data":[{"ver":10,"list":["old.zip"]}]})");
    start();
    runToEnd();
    // The "version" here comes from rewriting 1.7.25 as 1025, not from the entry for version 10.
    EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "version", "complete"}));
    EXPECT_EQ(installedVer(), "1025");
    EXPECT_EQ(server_.requestCount("/api/vidaroda/12/10/old.zip"), 0u);

    // The log still holds the lines of the earlier starts, so the first two replies are checked
    // here as well. Entries are numbered from 0.
    EXPECT_TRUE(log().contains("skipped entry 0 5: not a version with a list of file names"));
    EXPECT_TRUE(log().contains("skipped entry 2 {"));
    EXPECT_TRUE(log().contains("version 3 is not above 25"));
    EXPECT_EQ(server_.requestCount("/api/vidaroda/12/3/b.zip"), 0u);
}

// Update files whose names need percent-encoding are fetched and applied.
TEST_F(HotUpdateTest, FileNamesThatNeedEncodingAreDownloaded) {
    install("1025");
    reply(R"({"code":0,"data":[{"ver":26,"list":["skins/new skin #2.zip"]}]})");
    // The path is registered in its decoded form, while the client has to send the space and the #
    // encoded. A bare # would begin a URL fragment and cut the path off at "new skin ". The slash
    // stays a separator.
    server_.serve("/api/vidaroda/12/26/skins/new skin #2.zip", TestArchive::make({{"VEMO/skin.txt", "S"}}));
    start();
    runToEnd();
    EXPECT_EQ(events_.back(), "complete");
    EXPECT_EQ(client_->filesDownloaded(), 1);
    EXPECT_EQ(documents().readText("VEMO/skin.txt"), "S");
}

// Replies too large, too long or too slow are refused with a log line naming the limit,
// before any file is fetched; each limit is a setting of main.conf.
TEST_F(HotUpdateTest, RepliesBeyondTheLimitsAreAnError) {
    // The reply has 74 bytes, two versions and three files. Each case lowers one limit below that
    // and leaves the other two at their defaults, so the logged text names the limit that was hit.
    const std::string twoVersions = R"({"data":[{"ver":27,"list":["a.zip","b.zip"]},{"ver":26,"list":["c.zip"]}]})";
    const struct {
        const char* setting;
        const char* logged;
    } cases[] = {
        {"<maxReplyBytes>40</maxReplyBytes>", "larger than the limit of 40 bytes"},
        {"<maxReplyVersions>1</maxReplyVersions>", "lists 2 versions, more than the limit of 1"},
        {"<maxReplyFiles>2</maxReplyFiles>", "lists 3 files, more than the limit of 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        install("1025", c.setting);
        events_.clear();
        reply(twoVersions);
        start();
        runToEnd();
        EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "error"}));
        EXPECT_TRUE(log().contains(c.logged));
        EXPECT_EQ(installedVer(), "1025");
    }
    EXPECT_EQ(server_.requests().size(), 3u);  // the queries alone
}

TEST_F(HotUpdateTest, QueryNotAnsweredWithinTheDeadlineIsAnError) {
    const struct {
        // Without the setting the deadline is 30 seconds.
        const char* setting;
        std::int64_t deadlineMs;
    } cases[] = {{"", 30'000}, {"<queryTimeoutMs>5000</queryTimeoutMs>", 5'000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deadlineMs);
        install("1025", c.setting);
        events_.clear();
        // The reply starts and then trickles: one chunk, then nothing for a minute.
        server_.serveSlow("/api/vado/", {R"({"co)", R"(de":0})"}, std::chrono::minutes(1));
        start();
        // Requests add up over the cases, so the wait compares with the count taken here. The
        // query has to reach the server in real time before the manual clock moves; then the
        // deadline can be tested on both sides, 1 ms before it and exactly at it.
        const std::size_t before = server_.requestCount("/api/vado/");
        ASSERT_TRUE(launcher_tests::pumpUntil([&] { return server_.requestCount("/api/vado/") > before; }));
        advance(c.deadlineMs - 1);
        EXPECT_EQ(events_, std::vector<std::string>{"localversion"});
        advance(1);
        EXPECT_EQ(events_, (std::vector<std::string>{"localversion", "error"}));
        EXPECT_TRUE(log().contains("no whole reply within " + std::to_string(c.deadlineMs) + " ms"));
    }
}

// The module is in the newer entry, so the first file downloaded is another one: only a
// reading of the whole reply can know about the module at that file's first progress.
TEST_F(HotUpdateTest, LauncherModuleInTheListIsNoticedBeforeAnyDownload) {
    install("1025", "<mainName>Launch.so</mainName>");
    reply(R"({"code":0,"data":[{"ver":27,"list":["Launch.so.zip"]},{"ver":26,"list":["first.zip"]}]})");
    // Two chunks 200 ms apart keep this download going long enough to report progress while the
    // module's archive is still unrequested.
    server_.serveSlow("/api/vidaroda/12/26/first.zip", {"ab", "cd"}, std::chrono::milliseconds(200));
    start();
    bool mainSeenAtFirstProgress = false;
    bool seen = false;
    client_->addEventListener(HotUpdate::PROGRESS, [&](platform::Event&) {
        // Only the first report counts: by a later one the client could have reached the entry
        // with the module.
        if (!seen) mainSeenAtFirstProgress = client_->updateMain();
        seen = true;
    });
    ASSERT_TRUE(launcher_tests::pumpUntil([&] { return seen; }));
    EXPECT_TRUE(mainSeenAtFirstProgress);
    EXPECT_EQ(server_.requestCount("/api/vidaroda/12/27/Launch.so.zip"), 0u);
    EXPECT_EQ(client_->mainName(), "Launch.so");
    // The listener refers to this test's locals, so the run is brought to its end while they still
    // exist. Either ending will do.
    runToEnd();
}

TEST_F(HotUpdateTest, DefaultsWhenSettingsAreAbsent) {
    install("1025");
    reply(R"({"code":0})");
    start();
    runToEnd();
    EXPECT_EQ(client_->baseVersion(), 1000);
    EXPECT_EQ(client_->mainName(), "Main.so");
    // Without an apkURL setting the address given to the constructor is used; the second half
    // shows the setting taking its place.
    EXPECT_EQ(client_->apkUrl(), "http://installer.test/demo/down/vemo_sp.apk");

    install("1025", "<apkURL>http://other/x.apk</apkURL><baseVersion>900</baseVersion>");
    events_.clear();
    start();
    runToEnd();
    EXPECT_EQ(client_->apkUrl(), "http://other/x.apk");
    // 1025 - 900 = 125: the same ver means another relative version once the base changes.
    EXPECT_EQ(client_->version(), 125);
}

TEST_F(HotUpdateTest, BackupModeReadsAndRewritesMainlocal) {
    install("1025");
    install("1.7.30", "", "mainlocal.conf");
    reply(R"({"code":0})");
    // Backup mode works on mainlocal.conf alone. Its 1.7.30 becomes 1030, while main.conf keeps
    // the 1025 that would show a rewrite of the wrong file.
    start(true);
    runToEnd();
    EXPECT_EQ(installedVer("mainlocal.conf"), "1030");
    EXPECT_EQ(installedVer("main.conf"), "1025");
}

// Only the first /vado/ is replaced, so a second one further along the path stays. Slashes inside
// the file name remain separators, while ?, #, % and & are encoded. Text beyond ASCII is encoded
// by its UTF-8 bytes: two Chinese characters of three bytes each give six escapes.
TEST(HotUpdateFileUrl, VadoBecomesVidarodaAndEachPartOfTheNameIsEncoded) {
    EXPECT_EQ(HotUpdate::fileUrl("http://h:8/api/vado/", "12", 26, "a.zip"), "http://h:8/api/vidaroda/12/26/a.zip");
    EXPECT_EQ(HotUpdate::fileUrl("http://h/vado/x/vado/", "7", 3, "f.zip"), "http://h/vidaroda/x/vado/7/3/f.zip");
    EXPECT_EQ(HotUpdate::fileUrl("http://h/vado/", "7", 3, "img/a b.zip"), "http://h/vidaroda/7/3/img/a%20b.zip");
    EXPECT_EQ(HotUpdate::fileUrl("http://h/vado/", "7", 3, "x?y#z%&.zip"), "http://h/vidaroda/7/3/x%3Fy%23z%25%26.zip");
    EXPECT_EQ(HotUpdate::fileUrl("http://h/vado/", "7", 3, "课件.zip"), "http://h/vidaroda/7/3/%E8%AF%BE%E4%BB%B6.zip");
}

TEST(ConfigFileText, WhiteSpaceAroundATextSettingIsDroppedNotInside) {
    platform::testing::TempDir dir;
    const auto folder = platform::Directory::readOnly(dir.path());
    const auto conf = platform::ConfigFile::fromText(
        folder, "main.conf",
        "<c>\n <updateURL>\n\t http://h/vado/ \r\n</updateURL><mainName> Main  Module.so </mainName>"
        "<blank> \n </blank><ver>\n 1025 \n</ver></c>");
    ASSERT_TRUE(conf);
    EXPECT_EQ(conf->text("updateURL"), "http://h/vado/");
    // The two spaces inside the name survive; only those at its ends are dropped.
    EXPECT_EQ(conf->text("mainName"), "Main  Module.so");
    EXPECT_EQ(conf->text("blank"), "");
    // has() tells an element that is present but blank from one that is absent, as text() gives an
    // empty string for this one.
    EXPECT_TRUE(conf->has("blank"));
    EXPECT_EQ(conf->number("ver"), 1025);
}

// In a child process: a rewrite whose temporary file cannot grow past 16 bytes. Exits
// with 0 when the rewrite reported its failure.
[[noreturn]] void rewriteUnderSizeLimit(const platform::Directory& dir) {
    // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored the
    // write fails with an error instead, and save() gets the chance to report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit holds for the whole process and the hard limit drops with the soft one, which is
    // why this belongs in a child process.
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto conf = platform::ConfigFile::read(dir, "VEMO/main.conf");
    conf->setText("downURL", std::string(4096, 'x'));
    // _Exit ends the child at once, without exit handlers. The code is turned round on purpose: 0
    // means that save() returned false, as it should.
    std::_Exit(conf->save() ? 1 : 0);
}

// A rewrite that cannot finish (here the file size limit stops the temporary file) must
// leave the old configuration whole and no temporary file behind.
TEST(ConfigRewrite, InterruptedWriteLeavesTheOldFileWhole) {
    platform::testing::TempDir docs;
    const auto dir = platform::Directory::writable(docs.path());
    const std::string original = "<config><ver>1025</ver><appid>12</appid></config>";
    dir.writeText("VEMO/main.conf", original);
    // EXPECT_EXIT runs the call in a child process, so the size limit and the ignored signal do
    // not reach the other tests. The directory is shared, so the parent can check what the child
    // left on disk.
    EXPECT_EXIT(rewriteUnderSizeLimit(dir), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.readText("VEMO/main.conf"), original);
    std::size_t files = 0;
    // Counts whatever is in the folder, so a leftover temporary file of any name would raise the
    // result to 2.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(docs.path() / "VEMO")) ++files;
    EXPECT_EQ(files, 1u);
}

}  // namespace
