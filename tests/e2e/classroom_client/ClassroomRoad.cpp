/*
 * Builds the application directory of a test device and runs vemo on it. Packaging comes first: it
 * writes the outer main.conf, packs modules, signatures and media into VEMO.zip, and copies two
 * more modules beside it. The argument list then points vemo at that directory and at a script, a
 * log and a documents folder named after appName_, so changing appName_ switches device. Tests
 * judge a run by its log, either read whole after vemo exits or polled while it is still running.
 */
#include "ClassroomRoad.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/io/AtomicFile.h"
#include "platform/io/ModuleSignature.h"
#include "platform/testing/ChildProcess.h"

namespace classroom_road {

using platform::testing::ChildProcess;

// A file that can't be opened reads as an empty string, which lets callers poll a log before vemo
// has created it. Binary mode keeps module bytes exactly as they are on disk, as signing needs.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const std::vector<std::string> kAllPlugins{"ConvexLens", "Protractor", "Piano"};

bool VemoRun::loggedInOrder(const std::vector<std::string>& fragments) const {
    std::size_t at = 0;
    for (const auto& fragment : fragments) {
        // The search resumes where the last match began, not behind it, so fragments may overlap:
        // in "link up", the list {"link up", "up"} matches at 0 and then at 5. One occurrence also
        // satisfies the same fragment listed twice.
        at = log.find(fragment, at);
        if (at == std::string::npos) return false;
    }
    return true;
}

void ClassroomRoad::SetUp() {
    // These are the two paths that the packed main.conf and mainlocal.conf name in their
    // updateURL; the empty data list means no update.
    for (const char* path : {"/vado/", "/backup/vado/"}) server_.serve(path, R"({"code":0,"data":[]})", "application/json");
}

namespace {

void addModule(launcher_tests::TestArchive::Entries& entries, const std::string& name, const std::string& file,
               const platform::Signature::KeyPair& keys, bool withSignature) {
    const std::string code = readFile(file);
    entries.emplace_back(name, code);
    // The signature covers the very bytes packed above and the module name derived from the entry
    // name, so content and name must stay in step with it. It travels as a neighbour entry with
    // ".sig" appended.
    if (withSignature)
        entries.emplace_back(name + ".sig",
                             platform::ModuleSignature::sign(platform::Bytes(code.begin(), code.end()),
                                                             {platform::ModuleSignature::moduleName(name), 0},
                                                             keys.privateKey));
}

}  // namespace

void packageClassroomApp(const std::filesystem::path& app, const std::string& updateBase,
                         const platform::Signature::KeyPair& keys, const std::string& classroomSettings,
                         const std::vector<std::string>& signedPlugins) {
    std::filesystem::create_directories(app / "extensions");
    const auto conf = [&](const std::string& query) {
        return "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>1025</ver><baseVersion>1000</baseVersion>"
               "<updateURL>" + updateBase + query + "</updateURL></config>";
    };
    // Only this outer main.conf carries the public key that matches the signatures, and the
    // classroom settings; the two inside the archive carry neither.
    platform::AtomicFile::write(app / "main.conf",
                                "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>1025</ver><publicKey>" +
                                    keys.publicKey + "</publicKey><downloadHost>" + updateBase + "</downloadHost>" +
                                    classroomSettings + "</config>");
    launcher_tests::TestArchive::Entries entries{{"VEMO/main.conf", conf("/vado/")},
                                                 {"VEMO/mainlocal.conf", conf("/backup/vado/")},
                                                 {"VEMO/lessons/one.txt", "第一课：光的折射"}};
    // The client module is signed whatever signedPlugins says; that list governs the plug-ins
    // alone.
    addModule(entries, "VEMO/VEMO.wexa", DEMO_CLIENT_MODULE, keys, true);
    for (const char* file : {"layouts/classroom.xml", "lang/zh_CN.txt", "ui/classroom.xml", "ui/classroom.png"})
        entries.emplace_back(std::string("VEMO/") + file, readFile(std::string(CLASSROOM_ASSETS) + "/" + file));
    for (const auto& name : kAllPlugins) {
        // A plug-in missing from the list is still packed, just without its ".sig" entry, so an
        // empty list gives an archive of unsigned plug-ins.
        const bool isSigned = std::find(signedPlugins.begin(), signedPlugins.end(), name) != signedPlugins.end();
        addModule(entries, "VEMO/plugins/" + name + ".so", std::string(PLUGIN_DIR) + "/" + name + ".so", keys, isSigned);
    }
    for (const auto& media : std::filesystem::recursive_directory_iterator(PIANO_MEDIA_DIR))
        if (media.is_regular_file())
            entries.emplace_back("VEMO/plugins/Piano/" + std::filesystem::relative(media.path(), PIANO_MEDIA_DIR).string(),
                                 readFile(media.path()));
    platform::AtomicFile::write(app / "VEMO.zip", launcher_tests::TestArchive::make(entries));
    // copy_file throws when the target exists, so a device can be packaged once per appName_; to
    // run it again, call vemoArguments without packaging.
    std::filesystem::copy_file(UPGRADE_MODULE, app / "Upgrade.so");
    std::filesystem::copy_file(ZDEV_EXTENSION, app / "extensions" / "com.yoln.ZDev.so");
}

void ClassroomRoad::packageApp(const std::string& classroomSettings, const std::vector<std::string>& signedPlugins) {
    packageClassroomApp(app(), server_.url(""), keys_, classroomSettings, signedPlugins);
}


std::vector<std::string> ClassroomRoad::vemoArguments(const std::string& script, const std::vector<std::string>& options) {
    // A second call under the same appName_ replaces the script but names the same documents
    // folder and log, so a restarted device finds what its earlier run left there.
    const auto scriptFile = work_.file(appName_ + ".script");
    platform::AtomicFile::write(scriptFile, script);
    std::vector<std::string> argv{VEMO_EXE, "--app-dir", app().string(), "--docs-dir", work_.file(appName_ + "-docs").string(),
                                  "--headless", "--log", logFile().string(), "--script", scriptFile.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}

VemoRun ClassroomRoad::runVemo(const std::string& script, const std::vector<std::string>& options) {
    const auto result = ChildProcess::run(vemoArguments(script, options), {}, std::chrono::seconds(120));
    // Output and errors are appended behind the whole log, so loggedInOrder sees them last,
    // whenever they were printed.
    return VemoRun{result.exitCode, readFile(logFile()) + result.output + result.errors};
}

std::string ClassroomRoad::account(const std::string& address, const std::string& role, const std::string& user,
                                   const std::string& password, const std::string& classroom) {
    return "<classroomBroker>" + address + "</classroomBroker><classroomName>" + classroom + "</classroomName>"
           "<classroomRole>" + role + "</classroomRole><classroomUser>" + user + "</classroomUser>"
           "<classroomPassword>" + password + "</classroomPassword>";
}

bool waitForLog(const std::filesystem::path& log, const std::string& fragment, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The file is read before the clock is checked, so a fragment that arrives during the last
    // sleep still counts, and even a zero limit gets one look.
    while (readFile(log).find(fragment) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace classroom_road
