/*
 * Checks on a real file system, inside a temporary folder, that a path written through AtomicFile
 * or AtomicFileBatch shows either its old or its new content and that no temporary file stays
 * behind. The failures are real ones: a size limit breaks a write, a folder in the target's place
 * breaks the rename, and a callback throws in mid-stream. After each action the tests read the
 * content back and often list the folder too, since a left-over file would show only in the
 * listing. The removal of files left by ended processes is tested with names built by hand from
 * process ids.
 */
#include "platform/io/AtomicFile.h"
#include "platform/io/AtomicFileBatch.h"
#include "platform/io/TemporaryFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

// A file that cannot be opened also gives an empty string, so tests for a missing file ask
// std::filesystem::exists instead.
std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hidden names are listed too, because directory_iterator leaves out just "." and "..", so a
// temporary file that begins with a dot would show. The names are sorted because the iteration
// order is unspecified.
std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Caps the size of any file this process writes, so that a write fails half way through
// for real; put back on destruction.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, since SIGXFSZ ends the process by
    // default. Only the soft limit changes: an unprivileged process cannot raise a lowered hard
    // limit again, and the destructor could then not restore it.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // fail with EFBIG instead of dying
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // A copy would put back the limit and the handler a second time, at the end of its own life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Undone in the opposite order: the old limit is back before the signal gets its old handler,
    // so no moment exists in which the lowered limit could end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

class AtomicFileTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the listings of this folder can be
    // compared exactly.
    testing::TempDir dir;
};

// The second text is shorter on purpose. Overwriting in place without cutting the file would leave
// "secondversion, rather long".
TEST_F(AtomicFileTest, CreatesFoldersAndReplacesWholeContent) {
    const auto path = dir.file("a/b/config.xml");
    AtomicFile::write(path, std::string_view("first version, rather long"));
    AtomicFile::write(path, std::string_view("second"));
    EXPECT_EQ(contentOf(path), "second");
    EXPECT_EQ(entriesOf(dir.file("a/b")), std::vector<std::string>{"config.xml"});  // no temporary left
}

// Replacing by rename puts a new file under the old name, so the mode has to be carried over
// explicitly. 0750 is not what a newly created file usually gets, so it cannot match by chance.
TEST_F(AtomicFileTest, KeepsThePermissionsOfTheFileItReplaces) {
    const auto path = dir.file("script.sh");
    AtomicFile::write(path, std::string_view("#!/bin/sh\n"));
    ::chmod(path.c_str(), 0750);
    AtomicFile::write(path, std::string_view("#!/bin/sh\necho\n"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also holds and keeps the permission, set-id
    // and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0750u);
}

TEST_F(AtomicFileTest, WriteFailingHalfWayLeavesTheOldFileWhole) {
    const auto path = dir.file("main.conf");
    const std::string old = "<conf><ver>1025</ver></conf>";
    AtomicFile::write(path, std::string_view(old));
    // 1 MiB is sixteen times the limit set below, so the write fails after part of the data has
    // gone out.
    const Bytes large(1 << 20, 'x');
    {
        // The block ends the limit before the checks, so that later output of the test process is
        // not cut as well.
        FileSizeLimit limit(64 * 1024);
        EXPECT_THROW(AtomicFile::write(path, large), Error);
    }
    EXPECT_EQ(contentOf(path), old);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"main.conf"});
}

// A file cannot be renamed over a folder, so the content can be written in full and the last step
// still fails. The folder's inner entry must survive, and the listing shows that the temporary was
// removed.
TEST_F(AtomicFileTest, RenameFailingLeavesTargetAndNoTemporary) {
    const auto target = dir.file("busy");
    std::filesystem::create_directories(target / "inside");
    EXPECT_THROW(AtomicFile::write(target, std::string_view("data")), Error);
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"busy"});
}

// A regular file stands where the parent folder is needed, so creating the folder must fail and be
// reported as Error.
TEST_F(AtomicFileTest, FolderThatCannotBeCreatedIsAnError) {
    AtomicFile::write(dir.file("plain"), std::string_view("a file, not a folder"));
    EXPECT_THROW(AtomicFile::write(dir.file("plain/child.txt"), std::string_view("x")), Error);
}

TEST_F(AtomicFileTest, BatchShowsNothingBeforeCommit) {
    AtomicFile::write(dir.file("a.txt"), std::string_view("old a"));
    {
        AtomicFileBatch batch;
        batch.add(dir.file("a.txt"), Bytes{'n', 'e', 'w'});
        batch.add(dir.file("sub/b.txt"), Bytes{'b'});
        EXPECT_EQ(contentOf(dir.file("a.txt")), "old a");
        EXPECT_FALSE(std::filesystem::exists(dir.file("sub/b.txt")));
        batch.commit();
        EXPECT_EQ(contentOf(dir.file("a.txt")), "new");
        EXPECT_EQ(contentOf(dir.file("sub/b.txt")), "b");

        // A batch can be filled again after commit. This entry is still pending when the block
        // ends, and destroying the batch discards it, so "new" from the first commit stays.
        batch.add(dir.file("a.txt"), Bytes{'d', 'r', 'o', 'p', 'p', 'e', 'd'});
    }  // dropped without commit
    EXPECT_EQ(contentOf(dir.file("a.txt")), "new");
    // Both folders are listed, because a temporary could be left next to either target.
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"a.txt", "sub"}));
    EXPECT_EQ(entriesOf(dir.file("sub")), std::vector<std::string>{"b.txt"});
}

TEST_F(AtomicFileTest, BatchCommitsByItselfWhenFull) {
    // With a capacity of 2 the second add commits both entries without a call to commit. The third
    // add begins a new round of one entry and stays invisible.
    AtomicFileBatch batch(2);
    batch.add(dir.file("1"), Bytes{'1'});
    EXPECT_FALSE(std::filesystem::exists(dir.file("1")));
    batch.add(dir.file("2"), Bytes{'2'});
    EXPECT_EQ(contentOf(dir.file("1")), "1");
    EXPECT_EQ(contentOf(dir.file("2")), "2");
    batch.add(dir.file("3"), Bytes{'3'});
    EXPECT_FALSE(std::filesystem::exists(dir.file("3")));
}

// An add that throws must not spoil the batch: small.txt, added before, is still committed, while
// big.bin keeps its old content and leaves no temporary.
TEST_F(AtomicFileTest, BatchFileFailingHalfWayLeavesItsOldVersion) {
    AtomicFile::write(dir.file("big.bin"), std::string_view("old"));
    AtomicFileBatch batch;
    batch.add(dir.file("small.txt"), Bytes{'s'});
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_THROW(batch.add(dir.file("big.bin"), Bytes(1 << 20, 'x')), Error);
    }
    batch.commit();
    EXPECT_EQ(contentOf(dir.file("big.bin")), "old");
    EXPECT_EQ(contentOf(dir.file("small.txt")), "s");
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"big.bin", "small.txt"}));
}

// A temporary name adds a dot and a suffix to the target's name, so a long target would go past
// the usual limit of 255 bytes unless its name is shortened. The lengths tried are 239, 254 and
// 255 bytes, the last one also with 3-byte characters, where a cut could fall inside a character.
TEST_F(AtomicFileTest, NamesUpToTheFileSystemsLimitCanBeWritten) {
    std::string chinese;
    for (int i = 0; i < 85; ++i) chinese += "课";  // 255 bytes
    for (const std::string& name : {std::string(239, 'a'), std::string(250, 'b') + ".dat", std::string(255, 'c'), chinese}) {
        SCOPED_TRACE(name.size());
        AtomicFile::write(dir.file(name), std::string_view("first"));
        AtomicFile::write(dir.file(name), std::string_view("second"));
        EXPECT_EQ(contentOf(dir.file(name)), "second");
        AtomicFileBatch batch;
        batch.add(dir.file("sub/" + name), Bytes{'b'});
        batch.commit();
        EXPECT_EQ(contentOf(dir.file("sub/" + name)), "b");
    }
    // Four names and the folder sub make 5.
    EXPECT_EQ(entriesOf(dir.path()).size(), 5u) << "only the files and sub/, no temporary file";
}

TEST_F(AtomicFileTest, RemoveStaleTakesOnlyTheWritersOwnLeftOvers) {
    const std::string dead = "99999999";  // above any pid_max
    // The parent stands for another process that is running, so its file must be left alone.
    const std::string live = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    // The flag says whether the file must go. A left-over has a leading dot, a target name, and an
    // ending of .tmp-, a process id, a dash and a number. The id must not be that of another
    // running process; this process's own id counts as stale.
    const std::vector<std::pair<std::string, bool>> files = {
        {".main.conf.tmp-" + dead + "-78", true},
        {"VEMO/lessons/.l034.dat.tmp-" + dead + "-3", true},
        {"VEMO/." + std::string(64, 'x') + ".tmp-" + own + "-0", true},
        {"VEMO/.busy.conf.tmp-" + live + "-1", false},  // its writer still runs
        {"VEMO/main.conf", false},
        {"VEMO/.tmp-" + dead + "-1", false},            // no target name
        {"VEMO/.notes.tmp-" + dead + "-x", false},
        {"VEMO/notes.tmp-" + dead + "-1", false},       // not hidden
        {"VEMO/.notes.tmp-" + dead + "-1.bak", false},
    };
    for (const auto& [name, stale] : files) AtomicFile::write(dir.file("docs/" + name), std::string_view("x"));
    AtomicFile::write(dir.file("elsewhere/.main.conf.tmp-" + dead + "-1"), std::string_view("outside"));
    // The folder link leads out of docs to a file with a stale name, and the file link bears a
    // stale name itself. The scan must neither follow the first nor remove the second.
    std::filesystem::create_directory_symlink(dir.file("elsewhere"), dir.file("docs/VEMO/link"));
    std::filesystem::create_symlink(dir.file("elsewhere/.main.conf.tmp-" + dead + "-1"),
                                    dir.file("docs/VEMO/.linked.tmp-" + dead + "-2"));

    // Three entries are marked true, so the links and the file behind them are not counted.
    EXPECT_EQ(TemporaryFile::removeStale(dir.file("docs")), 3u);
    for (const auto& [name, stale] : files) EXPECT_EQ(std::filesystem::exists(dir.file("docs/" + name)), !stale) << name;
    EXPECT_TRUE(std::filesystem::exists(dir.file("elsewhere/.main.conf.tmp-" + dead + "-1")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("docs/VEMO/.linked.tmp-" + dead + "-2")));
    // A missing folder means nothing to remove and is no error.
    EXPECT_EQ(TemporaryFile::removeStale(dir.file("missing")), 0u);
}

TEST_F(AtomicFileTest, StreamedFileThatFailsIsDroppedWithTheFoldersMadeForIt) {
    AtomicFile::write(dir.file("kept.txt"), std::string_view("old"));
    {
        // A capacity of 0 turns off the automatic commit: after two successful adds kept.txt still
        // reads "old".
        AtomicFileBatch batch(0);
        // The pieces given to the sink are joined in order, here to "new", and wait for a commit
        // like content passed as a whole.
        batch.add(dir.file("kept.txt"), [](const AtomicFileBatch::Sink& sink) {
            sink(Bytes{'n', 'e'});
            sink(Bytes{'w'});
        });
        // The exception of the callback reaches the caller, and the batch stays usable for the
        // next add.
        EXPECT_THROW(batch.add(dir.file("a/b/c.txt"),
                               [](const AtomicFileBatch::Sink& sink) {
                                   sink(Bytes{'x'});
                                   throw Error("content went bad");
                               }),
                     Error);
        batch.add(dir.file("new/d.txt"), Bytes{'d'});
        EXPECT_EQ(contentOf(dir.file("kept.txt")), "old");
    }  // dropped without commit
    // The folders a, a/b and new were made for files that never appeared, so they must be gone
    // too.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(contentOf(dir.file("kept.txt")), "old");
}

}  // namespace
}  // namespace platform
