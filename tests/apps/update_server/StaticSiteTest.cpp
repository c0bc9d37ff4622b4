/*
 * Writes a store out as a folder of plain files, with the query answers as ready JSON, and checks
 * that folder after changes to the store. Each write() builds a new StaticSite over the same two
 * folders, so what a later run updates or deletes can be worked out only from the disk.
 */
#include "StaticSite.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "VersionStore.h"
#include "platform/core/Error.h"
#include "platform/testing/TempDir.h"

namespace update_server {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

class StaticSiteTest : public ::testing::Test {
protected:
    StaticSiteTest() {
        writeFile(root_.file("12/3/update.zip"), "zip of 3");
        writeFile(root_.file("12/5/update.zip"), "zip of 5");
        writeFile(root_.file("download/VEMO.so"), "repair module");
    }

    StaticSite::Summary write() const { return StaticSite(store_, site_.path()).write(); }
    std::string siteFile(const std::string& relative) const { return readFile(site_.file(relative)); }

    platform::testing::TempDir root_;
    platform::testing::TempDir site_;
    VersionStore store_{root_.path()};
};

TEST_F(StaticSiteTest, FollowsTheStoreAsVersionsComeAndGo) {
    const auto first = write();
    // Counts the two archives and the download, not the JSON answers.
    EXPECT_EQ(first.files, 3u);
    EXPECT_EQ(siteFile("vidaroda/12/5/update.zip"), "zip of 5");
    EXPECT_EQ(siteFile("download/VEMO.so"), "repair module");
    // The answer for a client at version 4: 5 is newer, 3 is not.
    EXPECT_EQ(siteFile("vado/12/4.json"), R"({"code":0,"data":[{"list":["update.zip"],"ver":5}]})");
    EXPECT_TRUE(fs::exists(site_.file("vado/12/debug/4.json")));
    EXPECT_FALSE(fs::exists(site_.file("vado/12/5.json")));  // nothing is newer: the shared answer
    EXPECT_EQ(siteFile("vado/.none.json"), R"({"code":0,"data":[]})");

    // A file published again under its name, a version withdrawn, a newer one.
    fs::remove(root_.file("12/5/update.zip"));
    // The name stays the same, so a run that copied only missing names would keep the old content.
    writeFile(root_.file("12/5/update.zip"), "zip of 5, again");
    fs::remove_all(root_.file("12/3"));
    writeFile(root_.file("12/7/update.zip"), "zip of 7");
    write();
    EXPECT_EQ(siteFile("vidaroda/12/5/update.zip"), "zip of 5, again");
    EXPECT_FALSE(fs::exists(site_.file("vidaroda/12/3")));
    // A client at 0 gets both versions, newest first, without the withdrawn 3.
    EXPECT_EQ(siteFile("vado/12/0.json"),
              R"({"code":0,"data":[{"list":["update.zip"],"ver":7},{"list":["update.zip"],"ver":5}]})");
    EXPECT_TRUE(fs::exists(site_.file("vado/12/6.json")));

    // Withdrawn down to an older newest version: answers past it go.
    fs::remove_all(root_.file("12/7"));
    write();
    EXPECT_FALSE(fs::exists(site_.file("vado/12/6.json")));
    EXPECT_FALSE(fs::exists(site_.file("vidaroda/12/7")));
    // The server configuration must name the folder the site was written to.
    EXPECT_NE(siteFile(std::string(StaticSite::nginxFile)).find("root " + site_.path().string() + ";"), std::string::npos);
}

TEST_F(StaticSiteTest, RefusesAVersionThatWouldNeedTooManyAnswers) {
    // Answers are stored per client version below the newest, so their number grows with the
    // version number itself. One version just past the limit is enough.
    writeFile(root_.file("12/" + std::to_string(StaticSite::newestVersionLimit + 1) + "/update.zip"), "far ahead");
    EXPECT_THROW(write(), platform::Error);
}

}  // namespace
}  // namespace update_server
