/*
 * Runs ZipReader and ZipEntryName against archives built in memory, some by libzip and some byte
 * by byte. makeZip turns a list of entries into a well-formed archive, which tests use as it is,
 * cut short or with one bit flipped; makeZeroBomb writes its headers by hand, so that they can
 * state a size the data does not have. Extraction goes into a temporary folder whose content is
 * then compared with what should be there, so a refused archive has to leave that folder as it
 * was.
 */
#include "platform/io/ZipReader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "platform/core/Error.h"
#include "platform/io/AtomicFile.h"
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
        // The source points into e.content without copying it, and the final 0 keeps libzip from
        // freeing it. The bytes are read at zip_close, so entries must stay unchanged until then.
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

// The fixed seed gives the same bytes on every run.
std::string randomText(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

// The position in this list is the index in the archive: tests expect main.conf at 1 and append
// further entries at the end. The three files hold 28, 100000 and 0 bytes.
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
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before openFile reads it.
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
    // The result counts files and not folders: five entries give 3.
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
        // The target sits one level down, so a name that climbs out of it lands in dir, where the
        // checks below can see it.
        const auto target = dir.file("docs");
        std::filesystem::create_directories(target);
        std::filesystem::create_directories(dir.file("elsewhere"));
        // link/evil.txt has neither .. nor a leading slash. It escapes only through this link, so
        // the name alone is not enough to refuse it.
        std::filesystem::create_directory_symlink(dir.file("elsewhere"), target / "link");
        std::vector<Entry> entries = sampleEntries;
        entries.push_back({unsafe, "evil"});  // last, so that a reader writing as it goes would have written the rest

        const ZipReader reader = ZipReader::openBytes(makeZip(entries));
        // Makes sure that libzip stored the name as given; otherwise the refusal below would be
        // about some other name.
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
    // A zip is found from its end, where the central directory is, so a right beginning is not
    // enough: the second and fourth inputs start like a zip and must still raise.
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
    // The first and last byte of the 245 byte payload, offsets 0 and 244. Flipping 0x20 turns T
    // into t and z into Z; no length changes, so the CRC-32 is what gives the damage away.
    for (const std::ptrdiff_t offset : {std::ptrdiff_t{0}, static_cast<std::ptrdiff_t>(payload.size() - 1)}) {
        Bytes damaged = zip;
        // The search works only because bad.txt is stored; deflated text would not appear
        // literally in the archive.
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
        // The local variable is gone after this block, so the reader must own what it reads. The
        // second move below shows that its content also survives a change of reader object.
        reader = ZipReader::openBytes(std::move(zip));
    }
    ZipReader moved = std::move(*reader);
    EXPECT_EQ(textOf(moved.content(1)), sampleEntries[1].content);
}

TEST(ZipEntryNameTest, SafeNames) {
    // A component that is exactly .. is refused even in a/../b, which would stay inside, while
    // a..b and ... are ordinary names. A name with nothing left once . and empty parts are
    // dropped, such as .//., is refused too. The last case gives its length because a plain
    // literal would end at the zero byte.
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
    // This name has no .. in it, but root leads to / and so out of the target.
    std::filesystem::create_directory_symlink("/", dir.file("root"));
    EXPECT_EQ(ZipEntryName::resolve(dir.path(), "root/etc/passwd"), std::nullopt);
    std::filesystem::create_directories(dir.file("real"));
    std::filesystem::create_directory_symlink(dir.file("real"), dir.file("alias"));
    EXPECT_EQ(ZipEntryName::resolve(dir.path(), "alias/x"), dir.path() / "alias/x") << "a link that stays inside is fine";
}

// Appends the low bytes of value, lowest first: 0x04034b50 in 4 bytes gives 50 4B 03 04. Higher
// bits are dropped silently, so the width must be able to hold the value.
void putLittleEndian(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One deflated entry of `real` zero bytes whose headers state `stated` bytes: a zip bomb
// (a small file, a huge entry), or with stated < real a header that lies. Made piece by
// piece, so that making it takes no memory worth counting.
Bytes makeZeroBomb(const std::string& name, std::uint64_t stated, std::uint64_t real) {
    z_stream z{};
    // Negative window bits ask for raw deflate data without zlib header and checksum, the form a
    // zip entry holds.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw Error("test: deflate");
    std::vector<std::uint8_t> zeros(1 << 20, 0), out(1 << 16);
    Bytes data;
    uLong crc = crc32(0, Z_NULL, 0);
    // Each pass feeds up to 1 MiB of the same zero buffer. 256 MiB takes 256 passes, the last of
    // which brings left to 0 and asks for Z_FINISH; 4096 bytes take one pass.
    for (std::uint64_t left = real;;) {
        const auto piece = static_cast<uInt>(std::min<std::uint64_t>(left, zeros.size()));
        left -= piece;
        crc = crc32(crc, zeros.data(), piece);
        z.next_in = zeros.data();
        z.avail_in = piece;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // A completely filled out buffer may mean that more output is waiting, so deflate is
        // called again until it leaves room.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = deflate(&z, flush);
            data.insert(data.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH && status == Z_STREAM_END) break;
    }
    deflateEnd(&z);

    // Local and central headers share most fields in the same order, so one lambda writes both.
    // The stated size goes into both, so comparing the two headers reveals nothing.
    auto header = [&](Bytes& out, bool central) {
        putLittleEndian(out, central ? 0x02014b50 : 0x04034b50, 4);
        if (central) putLittleEndian(out, 20, 2);  // made by
        putLittleEndian(out, 20, 2);               // needed
        putLittleEndian(out, 0, 2);                // flags
        putLittleEndian(out, 8, 2);                // deflate
        putLittleEndian(out, 0, 2);                // time
        putLittleEndian(out, 0x21, 2);             // date
        putLittleEndian(out, crc, 4);
        putLittleEndian(out, data.size(), 4);
        // The largest size stated by a test, 3 GiB, still fits in 4 bytes, so no zip64 fields are
        // needed.
        putLittleEndian(out, stated, 4);
        putLittleEndian(out, name.size(), 2);
        putLittleEndian(out, 0, 2);  // extra
        if (central) {
            for (int bytes : {2, 2, 2, 4}) putLittleEndian(out, 0, bytes);  // comment, disk, attributes
            putLittleEndian(out, 0, 4);                                    // offset of the local header
        }
        out.insert(out.end(), name.begin(), name.end());
    };
    Bytes zip;
    header(zip, false);
    zip.insert(zip.end(), data.begin(), data.end());
    const std::size_t centralAt = zip.size();
    header(zip, true);
    const std::size_t centralSize = zip.size() - centralAt;
    // The end record, which leads a reader to the central directory: one entry on this disk, one
    // in all, then the size and offset measured above, and a comment of length 0.
    putLittleEndian(zip, 0x06054b50, 4);
    putLittleEndian(zip, 0, 4);  // disk numbers
    putLittleEndian(zip, 1, 2);
    putLittleEndian(zip, 1, 2);
    putLittleEndian(zip, centralSize, 4);
    putLittleEndian(zip, centralAt, 4);
    putLittleEndian(zip, 0, 2);
    return zip;
}

// The highest resident size of the process so far, in KiB on Linux. It does not go down again, so
// a test can only measure its growth.
std::int64_t peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::vector<std::string> treeOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    // Directory iteration has no fixed order; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

struct BombCase {
    const char* what;
    std::uint64_t stated, real;
    ZipLimits limits;
    bool refusedByHeader;  // else while inflating
};

TEST(ZipLimitsTest, BombsAreRefusedWithFlatMemory) {
    constexpr std::uint64_t MiB = 1 << 20;
    // ZipLimits takes the entry limit first, then the archive limit. The first case breaks the
    // entry limit, 256 over 8 MiB; the second keeps it, 256 under 512, but breaks the archive
    // limit of 128. The headers of the last two pass, so the false size shows only as data comes
    // out: more than 4096 bytes, or far fewer than 3 GiB.
    const std::vector<BombCase> cases = {
        {"huge entry, stated truly", 256 * MiB, 256 * MiB, ZipLimits{8 * MiB, 64 * MiB}, true},
        {"stated over the archive limit", 256 * MiB, 256 * MiB, ZipLimits{512 * MiB, 128 * MiB}, true},
        {"header that understates", 4096, 256 * MiB, ZipLimits{}, false},
        {"header that overstates", std::uint64_t{3} << 30, 4096, ZipLimits{std::uint64_t{8} << 30, std::uint64_t{8} << 30}, false},
    };
    const std::int64_t before = peakMemoryKiB();
    for (const BombCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bomb = makeZeroBomb("VEMO/zeros.dat", c.stated, c.real);
        ASSERT_LT(bomb.size(), 1u << 20);
        testing::TempDir dir;
        AtomicFile::write(dir.file("VEMO/zeros.dat"), std::string_view("old"));
        const ZipReader reader = ZipReader::openBytes(bomb);
        ZipReader::Extraction options;
        options.limits = c.limits;

        const auto refusal = reader.refusal(dir.path(), options);
        EXPECT_EQ(refusal.has_value(), c.refusedByHeader);
        if (refusal) { EXPECT_EQ(refusal->kind, ZipReader::Refusal::Kind::TooLarge); }
        // content is given no archive limit, so the second case would succeed and put 256 MiB in
        // memory, spoiling the peak measured below. The condition leaves it out.
        if (c.stated <= c.limits.maxArchiveBytes || c.stated > c.limits.maxEntryBytes) {
            EXPECT_THROW(reader.content(0, c.limits.maxEntryBytes), Error);
        }
        EXPECT_THROW(reader.extractAll(dir.path(), options), Error);
        EXPECT_EQ(treeOf(dir.path()), (std::vector<std::string>{"VEMO", "VEMO/zeros.dat"}));
        std::ifstream in(dir.file("VEMO/zeros.dat"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    }
    // Holding one inflated entry of 256 MiB would already go far beyond these 64 MiB.
    EXPECT_LT(peakMemoryKiB() - before, 64 * 1024) << "KiB more at the peak";
}

TEST(ZipLimitsTest, LimitsCountOnlyTheWantedEntries) {
    const ZipReader reader = ZipReader::openBytes(makeZip(sampleEntries));  // 100000 bytes in media/课件.bin
    ZipReader::Extraction options;
    // The largest entry is exactly on its limit, but the sum is 18 bytes over the limit for the
    // archive. The target folder need not exist for refusal to answer.
    options.limits = {100'000, 100'010};
    EXPECT_EQ(reader.refusal("/nonexistent", options)->kind, ZipReader::Refusal::Kind::TooLarge);  // 100028 in all
    // Now the archive limit is generous and the largest entry is one byte over its own, so the
    // reason must name it.
    options.limits = {99'999, 1'000'000};
    EXPECT_NE(reader.refusal("/nonexistent", options)->reason.find("VEMO/media/课件.bin"), std::string::npos);
    // Without the media folder and its file 28 bytes remain, so the same limits now hold.
    options.wanted = [](std::string_view name) { return name.find("media") == std::string_view::npos; };
    EXPECT_FALSE(reader.refusal("/nonexistent", options));
    testing::TempDir dir;
    EXPECT_EQ(reader.extractAll(dir.path(), options), 2u);
    EXPECT_EQ(treeOf(dir.path()), (std::vector<std::string>{"VEMO", "VEMO/empty.txt", "VEMO/main.conf"}));
}

TEST(ZipReaderTest, DamagedEntryWritesNothingOfTheArchive) {
    const std::string payload = "lesson data " + std::string(300, 'q');
    std::vector<Entry> entries = sampleEntries;
    entries.push_back({"VEMO/lessons/l034.dat", payload, true});  // last: a reader writing as it goes would have written the rest
    Bytes zip = makeZip(entries);
    // Index 5 is the n of lesson, which becomes o. The length stays the same, so the headers still
    // look right and only the checksum fails.
    const auto where = std::search(zip.begin(), zip.end(), payload.begin(), payload.end());
    ASSERT_NE(where, zip.end());
    where[5] ^= 0x01;

    testing::TempDir dir;
    // main.conf comes before the damaged entry in the archive, so extracting in order would have
    // replaced this file before the damage showed.
    AtomicFile::write(dir.file("VEMO/main.conf"), std::string_view("old"));
    const auto before = treeOf(dir.path());
    try {
        ZipReader::openBytes(zip).extractAll(dir.path());
        FAIL() << "a damaged archive was extracted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("VEMO/lessons/l034.dat"), std::string::npos) << e.what();
    }
    EXPECT_EQ(treeOf(dir.path()), before) << "no file, folder or temporary file was left";
    std::ifstream in(dir.file("VEMO/main.conf"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

}  // namespace
}  // namespace platform
