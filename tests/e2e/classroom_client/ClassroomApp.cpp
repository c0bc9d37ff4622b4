/*
 * Lays out on disk the application directory that vemo is started on: main.conf, the install
 * archive VEMO.zip and two modules copied beside them. The archive's entries are gathered in
 * memory and written in one go. Modules are signed with the private half of the key pair whose
 * public half goes into main.conf, so both must come from the same pair.
 */
#include "tests/e2e/classroom_client/ClassroomApp.h"

#include <algorithm>

#include "platform/io/AtomicFile.h"
#include "platform/testing/FileContent.h"
#include "tests/launcher/support/TestArchive.h"

namespace classroom_e2e {
namespace {

using platform::testing::readFile;

// The signature is made over the very bytes that are packed, and travels as a sibling entry:
// VEMO/VEMO.wexa gets VEMO/VEMO.wexa.sig.
void addModule(launcher_tests::TestArchive::Entries& entries, const std::string& name, const std::string& file,
               const platform::Signature::KeyPair& keys, bool withSignature) {
    const std::string code = readFile(file);
    entries.emplace_back(name, code);
    if (withSignature)
        entries.emplace_back(name + ".sig",
                             platform::Signature::sign(platform::Bytes(code.begin(), code.end()), keys.privateKey) + "\n");
}

}  // namespace

const std::vector<std::string> allPlugins{"ConvexLens", "Protractor", "Piano"};

void packageClassroomApp(const std::filesystem::path& app, const std::string& updateBase,
                         const platform::Signature::KeyPair& keys, const std::string& classroomSettings,
                         const std::vector<std::string>& signedPlugins) {
    std::filesystem::create_directories(app / "extensions");
    const auto conf = [&](const std::string& query) {
        return "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>1025</ver><baseVersion>1000</baseVersion>"
               "<updateURL>" + updateBase + query + "</updateURL></config>";
    };
    platform::AtomicFile::write(app / "main.conf",
                                "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>1025</ver><publicKey>" +
                                    keys.publicKey + "</publicKey><downloadHost>" + updateBase + "</downloadHost>" +
                                    classroomSettings + "</config>");
    launcher_tests::TestArchive::Entries entries{{"VEMO/main.conf", conf("/vado/")},
                                                 {"VEMO/mainlocal.conf", conf("/backup/vado/")},
                                                 {"VEMO/lessons/one.txt", "第一课：光的折射"}};
    addModule(entries, "VEMO/VEMO.wexa", DEMO_CLIENT_MODULE, keys, true);
    for (const char* file : {"layouts/classroom.xml", "lang/zh_CN.txt", "ui/classroom.xml", "ui/classroom.png"})
        entries.emplace_back(std::string("VEMO/") + file, readFile(std::string(CLASSROOM_ASSETS) + "/" + file));
    for (const auto& name : allPlugins) {
        // A plug-in missing from signedPlugins is still packed, just without its .sig entry.
        const bool isSigned = std::find(signedPlugins.begin(), signedPlugins.end(), name) != signedPlugins.end();
        addModule(entries, "VEMO/plugins/" + name + ".so", std::string(PLUGIN_DIR) + "/" + name + ".so", keys, isSigned);
    }
    // The relative path keeps the media's subfolders: music/a.x is packed as
    // VEMO/plugins/Piano/music/a.x.
    for (const auto& media : std::filesystem::recursive_directory_iterator(PIANO_MEDIA_DIR))
        if (media.is_regular_file())
            entries.emplace_back("VEMO/plugins/Piano/" + std::filesystem::relative(media.path(), PIANO_MEDIA_DIR).string(),
                                 readFile(media.path()));
    platform::AtomicFile::write(app / "VEMO.zip", launcher_tests::TestArchive::make(entries));
    // copy_file fails when its target exists, so a directory can be packaged just once.
    std::filesystem::copy_file(UPGRADE_MODULE, app / "Upgrade.so");
    std::filesystem::copy_file(ZDEV_EXTENSION, app / "extensions" / "com.yoln.ZDev.so");
}

}  // namespace classroom_e2e
