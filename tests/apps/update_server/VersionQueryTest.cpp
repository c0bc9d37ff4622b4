/*
 * Builds a small tree of application, version and update files in a temporary directory and puts
 * queries to VersionQuery::answer through a VersionStore on that tree. A test passes query
 * parameters to ask, then either unpacks the reply with offered into version numbers and file
 * names, or checks the status and JSON directly. The tree is built anew for each test, so one test
 * can add or rename folders without disturbing another.
 */
#include "VersionQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "VersionStore.h"
#include "platform/core/Value.h"
#include "platform/io/Json.h"
#include "platform/testing/TempDir.h"

namespace update_server {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::writeFile;

struct Offered {
    int ver;
    std::vector<std::string> list;
    bool operator==(const Offered&) const = default;
};

void PrintTo(const Offered& o, std::ostream* out) { *out << o.ver << ":" << ::testing::PrintToString(o.list); }

// A store with released versions 3, 5 and 10, a test version 7, and things a listing must
// not take for versions.
class VersionQueryTest : public ::testing::Test {
protected:
    // Several entries are decoys chosen to show up if misread: 010 would count as a second 10, and
    // the plain file 11 would head the listings. In folder 5, c.zip is written before b.zip, so
    // the expected b, c order does not simply follow creation.
    VersionQueryTest() {
        const auto app = root_.path() / "12";
        writeFile(app / "3" / "a.zip", "a");
        writeFile(app / "5" / "c.zip", "c");
        writeFile(app / "5" / "b.zip", "b");
        writeFile(app / "5" / ".notes", "hidden files are not update files");
        writeFile(app / "7" / "d.zip", "d");
        // The marker file is empty; its presence alone makes 7 a test version.
        writeFile(app / "7" / std::string(VersionStore::debugMarker), "");
        writeFile(app / "10" / "e.zip", "e");
        writeFile(app / "010" / "x.zip", "not a plain version number");
        writeFile(app / ".publish-1-0" / "y.zip", "a version being staged");
        writeFile(app / "abc" / "z.zip", "z");
        writeFile(app / "11", "a file, not a version folder");
        writeFile(root_.path() / "other" / "20" / "o.zip", "another application");
    }

    QueryAnswer ask(VersionQuery::Parameters parameters) const { return VersionQuery::answer(store_, parameters); }

    // The versions of a successful reply, checking its shape on the way.
    static std::vector<Offered> offered(const QueryAnswer& answer) {
        // These checks are EXPECT rather than ASSERT because a fatal assertion can only be used in
        // a function returning void.
        EXPECT_EQ(answer.httpStatus, 200);
        const platform::Value reply = platform::Json::parse(answer.json);
        EXPECT_EQ(reply.get("code").toNumber(), 0);
        std::vector<Offered> result;
        for (const auto& entry : reply.get("data").asList()) {
            EXPECT_TRUE(entry.get("ver").isNumber());
            Offered o{entry.get("ver").toInt(), {}};
            for (const auto& name : entry.get("list").asList()) o.list.push_back(name.asString());
            result.push_back(o);
        }
        return result;
    }

    platform::testing::TempDir root_;
    // Declared after root_, whose path it needs. It is constructed before the constructor body
    // writes the files, so the tests rely on the store reading folders at query time.
    VersionStore store_{root_.path()};
};

TEST_F(VersionQueryTest, OffersNewerVersionsNewestFirst) {
    // Order is numeric: sorted as text, 10 would come after 5 and 3.
    EXPECT_THAT(offered(ask({{"v", "0"}, {"appid", "12"}})),
                ElementsAre(Offered{10, {"e.zip"}}, Offered{5, {"b.zip", "c.zip"}}, Offered{3, {"a.zip"}}));

    struct Case {
        std::string v;
        std::optional<std::string> debug;
        std::vector<int> versions;
    };
    // A number too large for 64 bits still gets a successful empty reply, not a refusal. For
    // debug, a missing value, an empty one and "0" all leave version 7 out.
    const std::vector<Case> cases = {
        {"0", std::nullopt, {10, 5, 3}},
        {"3", std::nullopt, {10, 5}},  // the client's own version is not newer
        {"4", std::nullopt, {10, 5}},
        {"9", std::nullopt, {10}},
        {"10", std::nullopt, {}},
        {"99", std::nullopt, {}},
        {"-4", std::nullopt, {10, 5, 3}},  // before everything
        {"99999999999999999999", std::nullopt, {}},
        {"0", "1", {10, 7, 5, 3}},  // test versions only for debug queries
        {"5", "1", {10, 7}},
        {"0", "0", {10, 5, 3}},
        {"0", "", {10, 5, 3}},
    };
    for (const auto& c : cases) {
        VersionQuery::Parameters parameters{{"v", c.v}, {"appid", "12"}};
        if (c.debug) parameters.emplace("debug", *c.debug);
        std::vector<int> versions;
        for (const auto& o : offered(ask(parameters))) versions.push_back(o.ver);
        EXPECT_EQ(versions, c.versions) << "v=" << c.v << " debug=" << c.debug.value_or("(none)");
    }
}

TEST_F(VersionQueryTest, ReplyIsTheJsonClientsRead) {
    // Comparing the raw text also pins the key order and the absence of spaces, which offered
    // would not notice.
    EXPECT_EQ(ask({{"v", "5"}, {"appid", "12"}}).json, R"({"code":0,"data":[{"list":["e.zip"],"ver":10}]})");
    EXPECT_EQ(ask({{"v", "10"}, {"appid", "12"}}).json, R"({"code":0,"data":[]})");
}

TEST_F(VersionQueryTest, ApplicationsAreKeptApart) {
    EXPECT_THAT(offered(ask({{"v", "0"}, {"appid", "other"}})), ElementsAre(Offered{20, {"o.zip"}}));
    // An unknown application is a successful query with nothing to offer, unlike the malformed
    // names refused below.
    EXPECT_THAT(offered(ask({{"v", "0"}, {"appid", "13"}})), IsEmpty());
    // main.conf without appid sends "appid=" empty: nothing is published for no application.
    EXPECT_THAT(offered(ask({{"v", "0"}, {"appid", ""}})), IsEmpty());
    EXPECT_THAT(offered(ask({{"v", "0"}})), IsEmpty());
}

TEST_F(VersionQueryTest, UnreadableQueriesAreRefusedWithCodeMinusOne) {
    // Each case has one bad parameter, so the refusal can be traced to it. An empty v is refused
    // although an empty appid is not.
    const std::vector<VersionQuery::Parameters> cases = {
        {{"appid", "12"}},
        {{"v", ""}, {"appid", "12"}},
        {{"v", "abc"}, {"appid", "12"}},
        {{"v", "2.0.05"}, {"appid", "12"}},
        {{"v", "0"}, {"appid", "../12"}},
        {{"v", "0"}, {"appid", ".hidden"}},
    };
    for (const auto& parameters : cases) {
        const auto answer = ask(parameters);
        EXPECT_EQ(answer.httpStatus, 400) << answer.json;
        EXPECT_EQ(platform::Json::parse(answer.json).get("code").toNumber(), -1) << answer.json;
    }
}

TEST_F(VersionQueryTest, StoreSeesAVersionAsSoonAsItsFolderAppears) {
    EXPECT_THAT(offered(ask({{"v", "10"}, {"appid", "12"}})), IsEmpty());
    writeFile(root_.path() / "12" / "11-staging" / "f.zip", "f");
    // The file is in place before the rename, so the folder gets its numeric name already
    // complete. The earlier query must not leave a stale listing behind.
    std::filesystem::rename(root_.path() / "12" / "11-staging", root_.path() / "12" / "12");
    EXPECT_THAT(offered(ask({{"v", "10"}, {"appid", "12"}})), ElementsAre(Offered{12, {"f.zip"}}));
}

}  // namespace
}  // namespace update_server
