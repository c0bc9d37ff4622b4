/*
 * Checks publishing from the packed request to what the store then reports, using real files in
 * temporary folders. Each fixture test builds a request from small source files, hands it to the
 * publisher, and then reads the result back through the store, the zip archive or the folder
 * itself. Signatures are checked against a key pair generated for that test. The two suites at the
 * end need no store: one covers how an argument is split into name and source, the other how key
 * files are written and read.
 */
#include "Publisher.h"

#include <sys/stat.h>

#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KeyFile.h"
#include "TestFiles.h"
#include "VersionStore.h"
#include "platform/core/Error.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/testing/TempDir.h"

namespace update_server {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Key;
using platform::Signature;
using testing::readFile;
using testing::writeFile;
using testing::zipEntries;

// What a module signature holds for: the module's name and version, nothing when it does not hold.
std::optional<platform::ModuleSignature::Claim> signedAs(const std::string& content, const std::string& signature,
                                                         const std::string& publicKey) {
    // read is given only the signature, so the claim it returns says nothing about the content by
    // itself. The check against content and key has to come first.
    if (!platform::ModuleSignature::holds(std::vector<std::uint8_t>(content.begin(), content.end()), signature, publicKey))
        return std::nullopt;
    return platform::ModuleSignature::read(signature);
}

class PublisherTest : public ::testing::Test {
protected:
    PublisherTest() {
        writeFile(sources_.file("VEMO.wexa"), "client module v26");
        writeFile(sources_.file("libextra.so"), "extra module");
        writeFile(sources_.file("lesson.xml"), "<lesson/>");
    }

    // Pairs the name inside the archive with a file in sources_. The file isn't checked here,
    // which lets a test ask for one that doesn't exist.
    PackedFile source(const std::string& name, const std::string& file) const {
        return {name, sources_.file(file)};
    }

    // Fills in app 12 and a valid private key. Archive name, launcher name, replace and the test
    // flag keep their defaults, so a test sets just the field it is about.
    PublishRequest request(int version, std::vector<PackedFile> files) const {
        PublishRequest r;
        r.appId = "12";
        r.version = version;
        r.files = std::move(files);
        r.privateKey = keys_.privateKey;
        return r;
    }

    // Looks at app 12, version 26 only, so a request checked with it must use those numbers. The
    // app folder itself may remain, but it has to be empty.
    void expectNothingPublished() const {
        EXPECT_FALSE(fs::exists(root_.file("12/26")));
        if (fs::exists(root_.file("12"))) {
            EXPECT_TRUE(fs::is_empty(root_.file("12"))) << "a staging folder stayed";
        }
    }

    platform::testing::TempDir root_;
    platform::testing::TempDir sources_;
    // The members are built in the order they are declared: the store needs root_'s path and the
    // publisher needs the store, so these lines can't be moved above what they use.
    VersionStore store_{root_.path()};
    Publisher publisher_{store_};
    Signature::KeyPair keys_ = Signature::generateKeyPair();
};

TEST_F(PublisherTest, PacksFilesUnderTheirNamesAndSignsEveryModule) {
    const fs::path archive = publisher_.publish(request(26, {source("vemo/VEMO.wexa", "VEMO.wexa"),
                                                             source("vemo/plugins/libextra.so", "libextra.so"),
                                                             source("vemo/lessons/one.xml", "lesson.xml")}));
    EXPECT_EQ(archive, root_.file("12/26/update.zip"));
    const auto entries = zipEntries(archive);
    // zipEntries returns a map, so the names come sorted and not in request order:
    // "vemo/VEMO.wexa" precedes "vemo/lessons" because capitals sort before small letters. The
    // lesson gets no .sig since it isn't a module.
    EXPECT_THAT(entries, ElementsAre(Key("vemo/VEMO.wexa"), Key("vemo/VEMO.wexa.sig"), Key("vemo/lessons/one.xml"),
                                     Key("vemo/plugins/libextra.so"), Key("vemo/plugins/libextra.so.sig")));
    EXPECT_EQ(entries.at("vemo/VEMO.wexa"), "client module v26");
    EXPECT_EQ(entries.at("vemo/lessons/one.xml"), "<lesson/>");
    using Claim = platform::ModuleSignature::Claim;
    // The claimed name is the file name without folder and extension, and the version is the
    // request's: vemo/plugins/libextra.so in version 26 claims {"libextra", 26}.
    EXPECT_EQ(signedAs(entries.at("vemo/VEMO.wexa"), entries.at("vemo/VEMO.wexa.sig"), keys_.publicKey),
              (Claim{"VEMO", 26}));
    EXPECT_EQ(signedAs(entries.at("vemo/plugins/libextra.so"), entries.at("vemo/plugins/libextra.so.sig"),
                       keys_.publicKey),
              (Claim{"libextra", 26}));
    // Both signatures come from the same key, yet one module's signature must not hold for another
    // module's content.
    EXPECT_EQ(signedAs(entries.at("vemo/plugins/libextra.so"), entries.at("vemo/VEMO.wexa.sig"), keys_.publicKey),
              std::nullopt);

    const auto versions = store_.versions("12");
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].version, 26);
    EXPECT_FALSE(versions[0].debugOnly);
    EXPECT_THAT(versions[0].files, ElementsAre("update.zip"));
}

TEST_F(PublisherTest, SecondUpdateFileJoinsTheVersionAndNeedsReplaceToOverwrite) {
    publisher_.publish(request(26, {source("vemo/lessons/one.xml", "lesson.xml")}));
    auto second = request(26, {source("vemo/lessons/two.xml", "lesson.xml")});
    second.archiveName = "lessons.zip";
    publisher_.publish(second);
    EXPECT_THAT(store_.versions("12").at(0).files, ElementsAre("lessons.zip", "update.zip"));

    // The source changes before the refused attempt, so an archive overwritten in spite of the
    // exception would show up as the v='2' lesson.
    writeFile(sources_.file("lesson.xml"), "<lesson v='2'/>");
    EXPECT_THROW(publisher_.publish(request(26, {source("vemo/lessons/one.xml", "lesson.xml")})), platform::Error);
    EXPECT_EQ(zipEntries(root_.file("12/26/update.zip")).at("vemo/lessons/one.xml"), "<lesson/>");

    auto replacing = request(26, {source("vemo/lessons/one.xml", "lesson.xml")});
    replacing.replace = true;
    publisher_.publish(replacing);
    EXPECT_EQ(zipEntries(root_.file("12/26/update.zip")).at("vemo/lessons/one.xml"), "<lesson v='2'/>");
    // After three successful publications and a refused one, the app folder holds a single entry,
    // the version folder 26.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_.file("12")), fs::directory_iterator()), 1)
        << "staging folders stayed";
}

TEST_F(PublisherTest, RefusesBeforeWritingAnything) {
    auto noKey = request(26, {source("vemo/VEMO.wexa", "VEMO.wexa")});
    noKey.privateKey.clear();
    auto publicKeyInstead = request(26, {source("vemo/VEMO.wexa", "VEMO.wexa")});
    publicKeyInstead.privateKey = keys_.publicKey;
    auto launcherInPlainName = request(26, {source("Main.so", "libextra.so")});
    // The archive name is given explicitly here. Left unset, it would be taken from the launcher
    // module and the request would be accepted.
    launcherInPlainName.archiveName = "update.zip";
    auto hiddenArchive = request(26, {source("vemo/a.xml", "lesson.xml")});
    hiddenArchive.archiveName = ".debug";

    const std::vector<std::pair<std::string, PublishRequest>> cases = {
        {"no files", request(26, {})},
        {"a name the client skips", request(26, {source("vemo/README", "lesson.xml")})},
        {"a name twice", request(26, {source("vemo/a.xml", "lesson.xml"), source("vemo/a.xml", "VEMO.wexa")})},
        {"a signature given by hand", request(26, {source("vemo/VEMO.wexa", "VEMO.wexa"),
                                                   source("vemo/VEMO.wexa.sig", "lesson.xml")})},
        {"a missing file", request(26, {source("vemo/a.xml", "missing.xml")})},
        {"a module without key", noKey},
        {"a public key for signing", publicKeyInstead},
        {"a launcher module in an update file not named for it", launcherInPlainName},
        {"a hidden update file", hiddenArchive},
    };
    for (const auto& [what, r] : cases) {
        // All cases share one store, so the folder is checked after each of them; a leftover is
        // then reported beside the case that made it.
        EXPECT_THROW(publisher_.publish(r), platform::Error) << what;
        expectNothingPublished();
    }
}

TEST_F(PublisherTest, LauncherModuleNamesTheUpdateFileSoClientsNoticeIt) {
    // The launcher is recognised by its name in the archive, not by its content, which is just the
    // extra module's. Setting mainName moves that role to another file name, so Launcher.so gives
    // Launcher.so.zip.
    const auto archive = publisher_.publish(request(27, {source("vemo/Main.so", "libextra.so")}));
    EXPECT_EQ(archive.filename(), "Main.so.zip");
    auto custom = request(28, {source("vemo/Launcher.so", "libextra.so")});
    custom.mainName = "Launcher.so";
    EXPECT_EQ(publisher_.publish(custom).filename(), "Launcher.so.zip");
}

TEST_F(PublisherTest, TestVersionIsHiddenUntilReleased) {
    auto test = request(26, {source("vemo/a.xml", "lesson.xml")});
    test.debugOnly = true;
    publisher_.publish(test);
    // The last argument says whether test versions count. Asking for versions above 0 keeps the
    // version number from being what hides 26.
    EXPECT_TRUE(store_.newerThan("12", 0, false).empty());
    ASSERT_EQ(store_.newerThan("12", 0, true).size(), 1u);

    EXPECT_TRUE(publisher_.release("12", 26));
    EXPECT_EQ(store_.newerThan("12", 0, false).size(), 1u);
    // release returns true when it changes something and false when the version is already out; a
    // version that doesn't exist throws.
    EXPECT_FALSE(publisher_.release("12", 26));
    EXPECT_THROW(publisher_.release("12", 99), platform::Error);

    // Version 26 is released by now, so a file marked as test can't join it. The new archive name
    // rules out a clash with update.zip as the reason for the refusal.
    auto lateTestFlag = request(26, {source("vemo/b.xml", "lesson.xml")});
    lateTestFlag.archiveName = "more.zip";
    lateTestFlag.debugOnly = true;
    EXPECT_THROW(publisher_.publish(lateTestFlag), platform::Error);
}

TEST_F(PublisherTest, DownloadsAreSignedModulesUnderPlainNames) {
    const auto written =
        publisher_.placeDownloads("download", {source("VEMO.so", "VEMO.wexa"), source("notes.txt", "lesson.xml")},
                                  keys_.privateKey);
    EXPECT_THAT(written, ElementsAre(root_.file("download/VEMO.so"), root_.file("download/VEMO.so.sig"),
                                     root_.file("download/notes.txt")));
    EXPECT_EQ(readFile(root_.file("download/VEMO.so")), "client module v26");
    // Downloads belong to no version, so their signatures claim version 0.
    EXPECT_EQ(signedAs("client module v26", readFile(root_.file("download/VEMO.so.sig")), keys_.publicKey),
              (platform::ModuleSignature::Claim{"VEMO", 0}));
    EXPECT_EQ(store_.downloadFile("download", "VEMO.so.sig").outcome, FileLookup::Outcome::Found);

    EXPECT_THROW(publisher_.placeDownloads("download", {source("sub/VEMO.so", "VEMO.wexa")}, keys_.privateKey),
                 platform::Error);
    EXPECT_THROW(publisher_.placeDownloads("download", {source("VEMO.so", "VEMO.wexa")}, ""), platform::Error);
}

TEST(PackedFileTest, ArgumentsNameTheFileAndItsSource) {
    // Without "=" the argument serves as both name and source. The name is normalised, while the
    // source keeps the path as given.
    const auto plain = PackedFile::parse("vemo/./lessons//one.xml");
    EXPECT_EQ(plain.name, "vemo/lessons/one.xml");
    EXPECT_EQ(plain.source, fs::path("vemo/./lessons//one.xml"));
    const auto renamed = PackedFile::parse("vemo/VEMO.wexa=/tmp/build/client.so");
    EXPECT_EQ(renamed.name, "vemo/VEMO.wexa");
    EXPECT_EQ(renamed.source, fs::path("/tmp/build/client.so"));
    EXPECT_TRUE(renamed.isModule());
    EXPECT_FALSE(PackedFile::parse("a.sox").isModule());

    // A refused argument lacks a name or a source, is absolute, climbs out, ends in a folder or
    // holds a backslash. "vemo/../../up.txt" starts inside a folder but reduces to "../up.txt".
    for (const std::string bad : {"", "=x", "a.txt=", "/etc/passwd", "../up.txt", "vemo/../../up.txt", "dir/",
                                  "a\\b.txt"}) {
        EXPECT_THROW(PackedFile::parse(bad), platform::Error) << bad;
    }
}

TEST(KeyFileTest, PrivateKeyIsOwnerOnlyAndNeverReplaced) {
    platform::testing::TempDir dir;
    const auto keys = Signature::generateKeyPair();
    KeyFile::writePair(keys, dir.file("key.pub"), dir.file("key.priv"));
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("key.priv").c_str(), &info), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits; 0600 is read
    // and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(KeyFile::isExposed(dir.file("key.priv")));
    EXPECT_EQ(KeyFile::read(dir.file("key.priv")), keys.privateKey);
    EXPECT_EQ(KeyFile::read(dir.file("key.pub")), keys.publicKey);

    const auto other = Signature::generateKeyPair();
    // key.priv already exists, so the whole pair is refused. new.pub must not appear either, or it
    // would be a public key whose private half was never saved.
    EXPECT_THROW(KeyFile::writePair(other, dir.file("new.pub"), dir.file("key.priv")), platform::Error);
    EXPECT_FALSE(fs::exists(dir.file("new.pub")));
    EXPECT_EQ(KeyFile::read(dir.file("key.priv")), keys.privateKey);
    EXPECT_THROW(KeyFile::writePair(other, dir.file("same"), dir.file("same")), platform::Error);
    EXPECT_THROW(KeyFile::read(dir.file("missing")), platform::Error);
}

}  // namespace
}  // namespace update_server
