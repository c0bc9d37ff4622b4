/*
 * Runs the launcher against install and update archives that are damaged, oversized or hold very
 * long names, and against temporary files left by earlier writers. Each test prepares the
 * application directory first, then changes the archive, a setting or the documents directory, and
 * launches last, because the launcher reads these inputs as it starts. The outcome is read from
 * the log, the status and the files in the documents directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "launcher/HotUpdate.h"
#include "platform/io/AtomicFile.h"
#include "tests/launcher/main/LauncherFixture.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using launcher_tests::LauncherFixture;
using launcher_tests::TestArchive;

class MainArchiveTest : public LauncherFixture {
protected:
    bool anyTemporaryFileIn(const std::filesystem::path& folder) const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
        return false;
    }
    // Needs a main.conf already in the application directory, so standardApp() must come first.
    // The element goes in just before the last closing tag.
    void addPackagedSetting(const std::string& element) {
        std::string conf = *app().readText("main.conf");
        conf.insert(conf.rfind("</config>"), element);
        app().writeText("main.conf", conf);
    }
};

// Flips a byte of the last entry's data, which lies just before the central directory.
platform::Bytes damageLastEntry(platform::Bytes zip) {
    const std::size_t end = zip.size() - 22;  // the end record, no comment
    // The end record holds the start of the central directory at offset 16 as four bytes, lowest
    // first. The top byte is widened before the shift, since a value of 128 or more would run into
    // the sign bit of an int.
    const std::size_t central = zip[end + 16] | zip[end + 17] << 8 | zip[end + 18] << 16 | std::size_t(zip[end + 19]) << 24;
    // One flipped bit leaves the size and the names as they were, so just the check of the entry's
    // data can notice it. The last entry needs at least three bytes of data for the flip to land
    // there.
    zip.at(central - 3) ^= 0x10;
    return zip;
}

TEST_F(MainArchiveTest, DamagedInstallArchiveWritesNothing) {
    standardApp();
    // The extra entry is appended, so it is the one that gets damaged. The entries before it are
    // intact, and their absence afterwards shows that the archive is checked in full before the
    // first file is written.
    writeInstallArchive({{"VEMO/lessons/l034.dat", std::string(4000, 'l') + "end of lesson"}});
    app().writeFile("VEMO.zip", damageLastEntry(*app().readFile("VEMO.zip")));
    launch();
    ASSERT_TRUE(runUntil([this] { return main_->status() == "解压失败，请检查存储空间!"; }));
    settle();
    EXPECT_FALSE(handedOff());
    EXPECT_TRUE(logged("damaged zip entry \"VEMO/lessons/l034.dat\""));
    EXPECT_FALSE(docs().exists("VEMO")) << "neither the configurations nor a lesson were written";
    EXPECT_FALSE(anyTemporaryFileIn(docs_.path()));
}

TEST_F(MainArchiveTest, StaleTemporaryFilesAreRemovedBeforeTheInstall) {
    standardApp();
    // The number after .tmp- is the process id of the writer. 99999999 is above the highest id
    // Linux gives out, while the parent of this test process is still running.
    const std::string dead = "99999999";
    const std::string running = std::to_string(::getppid());
    const std::filesystem::path besideDocuments =
        docs_.path().parent_path() / std::string(".").append(docs_.path().filename().string()).append(".tmp-" + dead + "-1");
    // Two names carry the dead writer's id and must go. The third belongs to a running process,
    // and the fourth has no id at all, so both must stay.
    for (const std::string& name : {"VEMO/.main.conf.tmp-" + dead + "-78", "VEMO/lessons/.l034.dat.tmp-" + dead + "-3",
                                   "VEMO/.busy.dat.tmp-" + running + "-1", std::string("VEMO/.notes.tmp")})
        docs().writeText(name, "left over");
    platform::AtomicFile::write(besideDocuments,
                                std::string_view("beside the documents directory"));
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_TRUE(logged("[Main] removed 2 stale temporary files"));
    EXPECT_FALSE(docs().exists("VEMO/.main.conf.tmp-" + dead + "-78"));
    EXPECT_FALSE(docs().exists("VEMO/lessons/.l034.dat.tmp-" + dead + "-3"));
    EXPECT_TRUE(docs().exists("VEMO/.busy.dat.tmp-" + running + "-1")) << "its writer still runs";
    EXPECT_TRUE(docs().exists("VEMO/.notes.tmp"));
    EXPECT_TRUE(std::filesystem::exists(besideDocuments));
    // This file lies outside the temporary directory, so the test removes it itself.
    std::filesystem::remove(besideDocuments);
}

TEST_F(MainArchiveTest, OversizedUpdateFileIsSkippedAndItsVersionStillWritten) {
    standardApp();
    addPackagedSetting("<unpackEntryLimitMB>8</unpackEntryLimitMB>");
    replyUpdates(R"({"code":0,"data":[{"ver":27,"list":["small.zip"]},{"ver":26,"list":["big.zip"]}]})");
    // The limit of 8 MB is 8 << 20 = 8388608 bytes and big.dat has one more, 8388609. The archive
    // is refused as a whole, so with_big.txt is missing too, yet small.zip is unpacked and update
    // 27 is written as 1027.
    server_.serve("/vidaroda/12/26/big.zip",
                  TestArchive::make({{"VEMO/big.dat", std::string((8 << 20) + 1, '\0')}, {"VEMO/with_big.txt", "x"}}));
    server_.serve("/vidaroda/12/27/small.zip", TestArchive::make({{"VEMO/small.txt", std::string(1 << 20, 's')}}));
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_TRUE(logged("refused big.zip: entry \"VEMO/big.dat\" states 8388609 bytes, more than the limit of 8388608"));
    EXPECT_FALSE(docs().exists("VEMO/big.dat"));
    EXPECT_FALSE(docs().exists("VEMO/with_big.txt"));
    EXPECT_EQ(docs().readText("VEMO/small.txt")->size(), 1u << 20);
    EXPECT_NE(docs().readText("VEMO/main.conf")->find("<ver>1027</ver>"), std::string::npos);
}

TEST_F(MainArchiveTest, FileNamesOfAnyLegalLengthAreInstalled) {
    standardApp();
    // With a dot in front and .tmp-, an id and a counter behind, as in the stale names above, 250
    // bytes would grow to at least 259, past the 255 that common file systems allow for a name.
    // The install must therefore not depend on such a name fitting.
    const std::string longName = "VEMO/lessons/" + std::string(246, 'n') + ".dat";  // 250 bytes
    writeInstallArchive({{longName, "long"}});
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_EQ(docs().readText(longName), "long");
}

}  // namespace
