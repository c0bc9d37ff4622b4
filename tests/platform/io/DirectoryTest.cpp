/*
 * Exercises Directory, which maps relative names to files below one root, and FileUrl, which turns
 * file URLs back into paths. The root does not exist when a test starts, so the first write has to
 * create it. The tests go through the life of a file, names that lead out of the root, and a
 * read-only view of a folder that a writable Directory has filled.
 */
#include "platform/io/Directory.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Error.h"
#include "platform/io/FileUrl.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

class DirectoryTest : public ::testing::Test {
protected:
    testing::TempDir temp;
    // The members are initialized in the order of declaration and each uses the one before it, so
    // temp, root and docs must keep this order.
    std::filesystem::path root = temp.file("docs");
    Directory docs = Directory::writable(root);
};

TEST_F(DirectoryTest, WritesReadsAndDeletesByRelativeName) {
    EXPECT_FALSE(docs.exists("VEMO/main.conf"));
    EXPECT_EQ(docs.readFile("VEMO/main.conf"), std::nullopt);

    docs.writeFile("VEMO/main.conf", bytesOf("<c/>"));  // creates docs/ and VEMO/
    EXPECT_TRUE(docs.exists("VEMO/main.conf"));
    EXPECT_TRUE(docs.exists("VEMO"));
    EXPECT_EQ(docs.readText("VEMO/main.conf"), "<c/>");
    // Single dots and doubled slashes are dropped, so this names the same file.
    EXPECT_EQ(docs.readFile("./VEMO//main.conf"), bytesOf("<c/>"));
    EXPECT_EQ(docs.readFile("VEMO"), std::nullopt) << "a folder is not a file";

    docs.writeText("VEMO/main.conf", "");
    // An empty file gives empty Bytes, which differs from the nullopt of a missing file.
    EXPECT_EQ(docs.readFile("VEMO/main.conf"), Bytes{});

    EXPECT_TRUE(docs.remove("VEMO/main.conf"));
    EXPECT_FALSE(docs.exists("VEMO/main.conf"));
    // Removing what is not there returns false and does not throw.
    EXPECT_FALSE(docs.remove("VEMO/main.conf"));
    docs.writeText("VEMO/sub/a.txt", "a");
    // A folder goes with its content, but the root stays.
    EXPECT_TRUE(docs.remove("VEMO"));
    EXPECT_FALSE(docs.exists("VEMO"));
    EXPECT_TRUE(std::filesystem::is_directory(root));
}

TEST_F(DirectoryTest, RefusesNamesThatLeaveTheFolder) {
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(temp.file("outside"));
    std::filesystem::create_directory_symlink(temp.file("outside"), root / "link");
    // "a/../../x" climbs one level above the root, and "a/.." ends at the root itself, which is
    // refused like ".". The length 3 keeps the zero byte in the name; without it the view would
    // end after "a", a valid name. "link/escaped.txt" looks harmless as text, so the check has to
    // follow the symbolic link.
    const std::vector<std::string_view> refused = {"", ".", "./", "/etc/passwd", "../docs2/x", "a/../../x", "a/..", "..", "a\\b.txt", "..\\x", "C:/x",
          std::string_view("a\0b", 3), "link/escaped.txt"};
    for (const std::string_view name : refused) {
        SCOPED_TRACE(std::string(name));
        EXPECT_THROW(docs.resolve(name), Error);
        EXPECT_THROW(docs.exists(name), Error);
        EXPECT_THROW(docs.readFile(name), Error);
        EXPECT_THROW(docs.writeFile(name, bytesOf("x")), Error);
        EXPECT_THROW(docs.remove(name), Error);
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp.file("outside")));
    // A write that slipped through as "../docs2/x" would add docs2 as a third entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2);  // docs, outside
}

TEST_F(DirectoryTest, ReadOnlyDirectoryReadsButRefusesChanges) {
    docs.writeText("main.conf", "packaged");
    const Directory app = Directory::readOnly(root);
    EXPECT_TRUE(app.isReadOnly());
    EXPECT_EQ(app.readText("main.conf"), "packaged");
    EXPECT_THROW(app.writeText("main.conf", "changed"), Error);
    EXPECT_THROW(app.writeFile("new.bin", bytesOf("x")), Error);
    EXPECT_THROW(app.remove("main.conf"), Error);
    EXPECT_EQ(app.readText("main.conf"), "packaged");
    EXPECT_FALSE(app.exists("new.bin"));
}

TEST_F(DirectoryTest, PathsAndUrls) {
    const Directory odd = Directory::writable(temp.file("课 件#1%/"));
    // Each byte of the UTF-8 name is escaped on its own, so 课 becomes %E8%AF%BE. A raw # would
    // begin a fragment and a raw % an escape, hence %23 and %25. The trailing slash of the name is
    // dropped.
    const std::string expectedTail = "/%E8%AF%BE%20%E4%BB%B6%231%25";
    EXPECT_EQ(odd.nativePath(), temp.file("课 件#1%").string());
    EXPECT_EQ(odd.url(), "file://" + temp.path().string() + expectedTail);
    EXPECT_EQ(FileUrl::toPath(odd.url()), odd.path());
    EXPECT_EQ(odd.resolve("a/./b.txt"), odd.path() / "a/b.txt");
    EXPECT_EQ(odd.resolve("dir/"), odd.path() / "dir");

    const Directory relative = Directory::readOnly("some/where");
    EXPECT_TRUE(relative.path().is_absolute());
}

TEST(FileUrlTest, DecodesOnlyLocalFileUrls) {
    EXPECT_EQ(FileUrl::toPath("file:///tmp/a%20b"), std::filesystem::path("/tmp/a b"));
    EXPECT_EQ(FileUrl::toPath("file://localhost/tmp/x"), std::filesystem::path("/tmp/x"));
    // Refused are another scheme, a host other than localhost, a cut or non-hexadecimal escape, an
    // escaped zero byte and a URL without a path.
    for (const char* url : {"http://host/x", "file://host/x", "file:///a%2", "file:///a%zz", "file:///a%00", "file:"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(FileUrl::toPath(url), std::nullopt);
    }
}

}  // namespace
}  // namespace platform
