#include "platform/io/ZipReader.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <random>

#include "platform/core/Error.h"
#include "platform/io/ZipEntryName.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

struct Entry {
    std::string name;
    std::string content;  // ignored for folders (names ending in "/")
    bool stored = false;  // written uncompressed, so that its bytes can be found in the archive
};

// A real archive, written by libzip itself.
Bytes makeZip(const std::vector<Entry>& entries) {
    testing::TempDir dir;
    const auto path = dir.file("made.zip");
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw Error("test: cannot create zip");
    for (const Entry& e : entries) {
        if (ZipEntryName::isFolder(e.name)) {
            zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw Error("test: cannot add " + e.name + ": " + zip_strerror(archive));
        if (e.stored) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) throw Error("test: cannot write zip");
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string randomText(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

const std::vector<Entry> sampleEntries = {
    {"VEMO/", ""},
    {"VEMO/main.conf", "<conf><ver>1025</ver></conf>"},
    {"VEMO/media/", ""},
    {"VEMO/media/课件.bin", randomText(100000, 7)},
    {"VEMO/empty.txt", ""},
};

TEST(ZipReaderTest, ReadsEntriesByIndexFromBytesAndFromFile) {
    const Bytes zip = makeZip(sampleEntries);
    testing::TempDir dir;
    {
        std::ofstream(dir.file("a.zip"), std::ios::binary).write(reinterpret_cast<const char*>(zip.data()), zip.size());
    }
    for (const ZipReader& reader : {ZipReader::openBytes(zip), ZipReader::openFile(dir.file("a.zip"))}) {
        ASSERT_EQ(reader.entryCount(), sampleEntries.size());
        for (std::size_t i = 0; i < sampleEntries.size(); ++i) {
            SCOPED_TRACE(sampleEntries[i].name);
            EXPECT_EQ(reader.name(i), sampleEntries[i].name);
            EXPECT_EQ(reader.isDirectory(i), ZipEntryName::isFolder(sampleEntries[i].name));
            if (!reader.isDirectory(i)) {
                EXPECT_EQ(textOf(reader.content(i)), sampleEntries[i].content);
                EXPECT_EQ(reader.size(i), sampleEntries[i].content.size());
            }
        }
        EXPECT_EQ(reader.find("VEMO/main.conf"), 1u);
        EXPECT_EQ(reader.find("missing"), std::nullopt);
        EXPECT_THROW(reader.content(sampleEntries.size()), Error);
        EXPECT_THROW(reader.name(99), Error);
    }
}

TEST(ZipReaderTest, ExtractAllWritesFilesAndFolders) {
    testing::TempDir dir;
    const ZipReader reader = ZipReader::openBytes(makeZip(sampleEntries));
    EXPECT_EQ(reader.extractAll(dir.path()), 3u);
    for (const Entry& e : sampleEntries) {
        SCOPED_TRACE(e.name);
        const auto path = dir.file(e.name);
        if (ZipEntryName::isFolder(e.name)) {
            EXPECT_TRUE(std::filesystem::is_directory(path));
        } else {
            std::ifstream in(path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), e.content);
        }
    }
}

TEST(ZipReaderTest, ExtractAllRefusesTheWholeArchiveForOneUnsafeName) {
    for (const std::string unsafe : {"../evil.txt", "VEMO/../../evil.txt", "/tmp/vemo-zip-test-evil.txt",
                                      "VEMO\\..\\evil.txt", "link/evil.txt"}) {
        SCOPED_TRACE(unsafe);
        testing::TempDir dir;
        const auto target = dir.file("docs");
        std::filesystem::create_directories(target);
        std::filesystem::create_directories(dir.file("elsewhere"));
        std::filesystem::create_directory_symlink(dir.file("elsewhere"), target / "link");
        std::vector<Entry> entries = sampleEntries;
        entries.push_back({unsafe, "evil"});  // last, so that a reader writing as it goes would have written the rest

        const ZipReader reader = ZipReader::openBytes(makeZip(entries));
        ASSERT_EQ(reader.name(entries.size() - 1), unsafe);
        EXPECT_THROW(reader.extractAll(target), Error);

        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), {}), 1) << "only the link";
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("elsewhere")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("evil.txt")));
        EXPECT_FALSE(std::filesystem::exists("/tmp/vemo-zip-test-evil.txt"));
    }
}

TEST(ZipReaderTest, DataThatIsNotAZipIsAClearError) {
    testing::TempDir dir;
    const Bytes real = makeZip(sampleEntries);
    const std::vector<Bytes> notZips = {
        Bytes{},
        Bytes{'P', 'K', 3, 4},
        Bytes(1000, 0xAB),
        Bytes(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(real.size() / 2)),  // cut: no central directory
    };
    for (const Bytes& data : notZips) {
        SCOPED_TRACE(data.size());
        EXPECT_THROW(ZipReader::openBytes(data), Error);
    }
    try {
        ZipReader::openBytes(Bytes(1000, 0xAB));
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("not a zip archive"), std::string::npos) << e.what();
    }
    EXPECT_THROW(ZipReader::openFile(dir.file("missing.zip")), Error);
    std::ofstream(dir.file("empty.zip")).close();
    EXPECT_THROW(ZipReader::openFile(dir.file("empty.zip")), Error);
}

TEST(ZipReaderTest, DamagedEntryRaisesAndOthersStillRead) {
    const std::string payload = "The quick brown fox jumps over the lazy dog. " + std::string(200, 'z');
    const Bytes zip = makeZip({{"good.txt", "fine"}, {"bad.txt", payload, true}});
    for (const std::ptrdiff_t offset : {std::ptrdiff_t{0}, static_cast<std::ptrdiff_t>(payload.size() - 1)}) {
        Bytes damaged = zip;
        const auto where = std::search(damaged.begin(), damaged.end(), payload.begin(), payload.end());
        ASSERT_NE(where, damaged.end());
        where[offset] ^= 0x20;

        const ZipReader reader = ZipReader::openBytes(damaged);
        EXPECT_EQ(textOf(reader.content(0)), "fine");
        try {
            reader.content(1);
            FAIL() << "damaged entry read without error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("bad.txt"), std::string::npos) << e.what();
        }
    }
}

TEST(ZipReaderTest, ReaderOutlivesTheBytesItWasGiven) {
    std::optional<ZipReader> reader;
    {
        Bytes zip = makeZip(sampleEntries);
        reader = ZipReader::openBytes(std::move(zip));
    }
    ZipReader moved = std::move(*reader);
    EXPECT_EQ(textOf(moved.content(1)), sampleEntries[1].content);
}

TEST(ZipEntryNameTest, SafeNames) {
    const std::vector<std::pair<std::string_view, bool>> cases = {
        {"VEMO/main.conf", true},  {"a", true},          {"dir/", true},           {"./a/./b", true},
        {"a..b/c..", true},        {"...", true},        {"课件/图片.png", true},  {"a//b", true},
        {"", false},               {"/", false},         {"/etc/passwd", false},   {"..", false},
        {"../a", false},           {"a/../b", false},    {"a/..", false},          {"a\\b", false},
        {"C:/x", false},           {"c:x", false},       {".", false},             {"./", false},
        {".//.", false},           {std::string_view("a\0b", 3), false},
    };
    for (const auto& [name, safe] : cases) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(ZipEntryName::safe(name), safe);
    }
}

TEST(ZipEntryNameTest, ResolvesInsideTheTarget) {
    testing::TempDir dir;
    EXPECT_EQ(ZipEntryName::resolve(dir.path(), "a/./b//c.txt"), dir.path() / "a/b/c.txt");
    EXPECT_EQ(ZipEntryName::resolve(dir.path(), "a/b/"), dir.path() / "a/b");
    EXPECT_EQ(ZipEntryName::resolve(dir.path(), "../x"), std::nullopt);
    std::filesystem::create_directory_symlink("/", dir.file("root"));
    EXPECT_EQ(ZipEntryName::resolve(dir.path(), "root/etc/passwd"), std::nullopt);
    std::filesystem::create_directories(dir.file("real"));
    std::filesystem::create_directory_symlink(dir.file("real"), dir.file("alias"));
    EXPECT_EQ(ZipEntryName::resolve(dir.path(), "alias/x"), dir.path() / "alias/x") << "a link that stays inside is fine";
}

}  // namespace
}  // namespace platform
