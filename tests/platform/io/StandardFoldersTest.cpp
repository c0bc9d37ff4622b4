/*
 * Checks which folders StandardFolders gives for the application and the user's documents, by
 * default and after the program has set its own. The default paths come from the running
 * executable and from XDG_DATA_HOME and HOME. Folders set by a program hold for the whole process
 * until useDefaults is called.
 */
#include "platform/io/StandardFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/ScopedEnvironment.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

using testing::ScopedEnvironment;

class StandardFoldersTest : public ::testing::Test {
protected:
    // Runs after a failed test as well, so a folder set by one test, perhaps a temporary one
    // already deleted, does not reach the next.
    void TearDown() override { StandardFolders::useDefaults(); }
};

TEST_F(StandardFoldersTest, DefaultsToTheExecutablesFolderAndTheUsersDataFolder) {
    char executable[4096] = {};
    // readlink adds no terminating zero. The array starts zeroed and one byte is held back, so the
    // path always ends properly.
    ASSERT_GT(::readlink("/proc/self/exe", executable, sizeof executable - 1), 0);
    const auto application = StandardFolders::applicationDirectory();
    EXPECT_EQ(application.path(), std::filesystem::path(executable).parent_path());
    EXPECT_TRUE(application.isReadOnly());

    struct Case {
        const char* dataHome;
        const char* home;
        std::filesystem::path expected;
    };
    // An absolute XDG_DATA_HOME wins; when it is unset, empty or relative, the path is built from
    // HOME.
    const Case cases[] = {
        {"/srv/data", "/home/ann", "/srv/data/vemo"},
        {nullptr, "/home/ann", "/home/ann/.local/share/vemo"},
        {"", "/home/ann", "/home/ann/.local/share/vemo"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/vemo"},  // ignored, as XDG says
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome ? c.dataHome : "(unset)");
        // The variables change from round to round in one process, so the default must be worked
        // out again on each call and not kept from the first.
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(StandardFolders::defaultDocumentsPath(), c.expected);
        const auto documents = StandardFolders::documentsDirectory();
        EXPECT_EQ(documents.path(), c.expected);
        EXPECT_FALSE(documents.isReadOnly());
    }
}

TEST_F(StandardFoldersTest, FoldersSetByTheProgramAreAbsoluteAndStayUntilReset) {
    testing::TempDir dir;
    // The path is tidied as text, since no docs folder exists here: docs/../docs2 becomes docs2.
    StandardFolders::setDocumentsDirectory(dir.path() / "docs" / ".." / "docs2");
    StandardFolders::setApplicationDirectory("relative/app");
    EXPECT_EQ(StandardFolders::documentsDirectory().path(), dir.path() / "docs2");
    EXPECT_EQ(StandardFolders::applicationDirectory().path(), std::filesystem::current_path() / "relative/app");
    EXPECT_TRUE(StandardFolders::applicationDirectory().isReadOnly());

    StandardFolders::documentsDirectory().writeText("a.txt", "written");
    // Reading through a separate Directory proves that the text lies at that path on disk.
    EXPECT_EQ(Directory::readOnly(dir.path() / "docs2").readText("a.txt"), "written");

    StandardFolders::useDefaults();
    EXPECT_EQ(StandardFolders::documentsDirectory().path(), StandardFolders::defaultDocumentsPath());
    EXPECT_EQ(StandardFolders::applicationDirectory().path(), StandardFolders::defaultApplicationPath());
}

}  // namespace
}  // namespace platform
