// vemo-publish: makes a version in an update server's folder, or places its downloads.
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "KeyFile.h"
#include "Publisher.h"
#include "StaticSite.h"
#include "VersionStore.h"
#include "platform/core/Error.h"

namespace {

using update_server::CommandLine;
using update_server::PackedFile;
using platform::Error;

// The option names in this text repeat the two lists main hands to CommandLine, so an option
// added, renamed or dropped must change in both places. It is printed for --help alone; a failing
// run prints just its error message.
constexpr const char* kUsage = R"(usage: vemo-publish --root DIR --appid A --ver R [--key PRIVATE_KEY] [--name FILE.zip]
                    [--main-name Main.so] [--debug] [--replace] FILE...
       vemo-publish --root DIR --appid A --ver R --release
       vemo-publish --root DIR (--download | --installer) [--key PRIVATE_KEY] FILE...
       vemo-publish --root DIR --static SITE

The first form makes version R (a relative version, as in the update query) of application
A: it packs the files into one zip update file, DIR/A/R/<name>, that vemo-update-server
offers to every client older than R. A FILE is either NAME, a path relative to the current
folder that is also its name in the archive, or NAME=PATH, stored as NAME and read from
PATH. Names are relative to the client's documents directory (usually "<documentsUrl>/…")
and need a "." somewhere, since clients skip entries without one. Every module (a .so
file, or the client module VEMO.wexa) gets its signature NAME.sig beside it in the
archive, made with the private key file given by --key (see vemo-sign keygen).

  --name FILE.zip   the update file's name (default update.zip, or Main.so.zip when the
                    version brings the launcher module, so that clients know they need
                    a new installer); publishing again with another name adds a second
                    update file to the version, applied after the first in name order
  --main-name NAME  the launcher module's name, as mainName in main.conf (default Main.so)
  --debug           a test version: offered only to queries with debug=1 (versionDebug)
  --replace         replace an update file of the same name in that version
  --release         offer a test version to every client

The third form places repair downloads (--download: DIR/download/, served as
/download/<name>; the client module goes there as VEMO.so) or installers (--installer:
DIR/demo/down/) under their names, with NAME.sig beside every module.

--static SITE, with any form or alone, then writes the whole service as plain files into
SITE for a static web server or CDN: the update files and downloads under their URL paths,
an answer file for each version a client can ask with (vado/<appid>/[debug/]<v>.json), and
SITE/nginx-vemo.conf, the directives that let a stock nginx map the query to its answer
("server { listen 80; include SITE/nginx-vemo.conf; }"). A CDN needs the same one rule:
/vado/?v=R&appid=A is the file /vado/A/R.json (/vado/A/debug/R.json with debug=1), and
/vado/.none.json when that file does not exist. Devices need no change.
)";

// Without --key the result is an empty string, and nothing is refused here: whether a key is
// needed depends on the files, which this function does not look at.
std::string privateKeyFrom(const CommandLine& line) {
    const auto file = line.value("key");
    if (!file) return {};
    // Only a warning, on standard error so that standard output keeps to the results; the key is
    // still read and used.
    if (update_server::KeyFile::isExposed(*file))
        std::cerr << "vemo-publish: warning: " << *file << " can be read by others (chmod 600 " << *file << ")\n";
    return update_server::KeyFile::read(*file);
}

// Keeps the order of the command line and yields an empty list when no FILE was given.
std::vector<PackedFile> filesFrom(const CommandLine& line) {
    std::vector<PackedFile> files;
    for (const auto& argument : line.positional()) files.push_back(PackedFile::parse(argument));
    return files;
}

// Both the files and the key are read as arguments of the call, so an error in either ends the run
// before anything is placed.
int placeDownloads(const update_server::Publisher& publisher, const CommandLine& line) {
    // The next line looks at --download alone, so without this check giving both would quietly
    // ignore --installer.
    if (line.flag("download") && line.flag("installer")) throw Error("--download and --installer exclude each other");
    const std::string folder = line.flag("download") ? "download" : "demo/down";
    for (const auto& path : publisher.placeDownloads(folder, filesFrom(line), privateKeyFrom(line)))
        std::cout << "placed " << path.string() << "\n";
    return 0;
}

// Handles both the release form and the publishing form, since each needs an application and a
// version. It returns 0 or throws; there is no other failing result.
int publishVersion(const update_server::Publisher& publisher, const CommandLine& line) {
    const std::string appId = line.required("appid");
    // The upper bound is the largest int, which is what makes the casts to int below lossless.
    const auto version = line.number("ver", 0, std::numeric_limits<int>::max());
    // Tests for a missing option, not for zero: --ver 0 gives an optional that holds 0 and passes.
    if (!version) throw Error("--ver is required");
    if (line.flag("release")) {
        // Releasing packs nothing, so files given along with it would otherwise be dropped without
        // a word.
        if (!line.positional().empty()) throw Error("--release takes no files");
        // False means the version was on offer to every client before; that counts as success too,
        // so repeating a release is harmless to a script.
        const bool changed = publisher.release(appId, static_cast<int>(*version));
        std::cout << "version " << *version << " of " << appId
                  << (changed ? " is now offered to every client\n" : " was offered to every client already\n");
        return 0;
    }
    update_server::PublishRequest request;
    request.appId = appId;
    request.version = static_cast<int>(*version);
    request.files = filesFrom(line);
    request.privateKey = privateKeyFrom(line);
    request.archiveName = line.value("name").value_or("");
    // Falls back to the value the request was built with, so the default name is kept in one
    // place, the request's own type.
    request.mainName = line.value("main-name").value_or(request.mainName);
    request.debugOnly = line.flag("debug");
    request.replace = line.flag("replace");
    const auto archive = publisher.publish(request);
    std::cout << "published version " << request.version << " of " << appId << (request.debugOnly ? " (test)" : "")
              << ": " << archive.string() << " with " << request.files.size() << " file(s)\n";
    return 0;
}

}  // namespace

// The download flags are looked at first because publishVersion insists on --appid and --ver,
// which the download form does not take.
int publish(const update_server::VersionStore& store, const CommandLine& line) {
    const update_server::Publisher publisher(store);
    if (line.flag("download") || line.flag("installer")) return placeDownloads(publisher, line);
    return publishVersion(publisher, line);
}

// Reads the store as it stands, so it has to run after the publication whose files it should
// include.
void writeStaticSite(const update_server::VersionStore& store, const std::string& folder) {
    const auto summary = update_server::StaticSite(store, folder).write();
    std::cout << "static site " << folder << ": " << summary.files << " file(s), " << summary.answers
              << " answer(s); nginx directives in " << (std::filesystem::path(folder) / update_server::StaticSite::nginxFile).string()
              << "\n";
}

// The store's root when this run makes it: removed again unless the run succeeds, so that a
// failed first publication leaves no empty store behind.
class NewRoot {
public:
    // Remembers the folder only when it is not there yet. For an existing store path_ stays empty,
    // and the destructor then leaves the folder alone.
    explicit NewRoot(const std::filesystem::path& root) {
        std::error_code ignored;
        if (!std::filesystem::exists(root, ignored)) path_ = root;
    }
    // Not copyable, since a copy that was never told to keep the folder would remove it when it
    // went out of scope.
    NewRoot(const NewRoot&) = delete;
    NewRoot& operator=(const NewRoot&) = delete;
    // Uses the error_code form because a destructor must not throw, least of all while another
    // exception is unwinding. A folder that was never made is no error for remove_all.
    ~NewRoot() {
        std::error_code ignored;
        if (!kept_ && !path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

int main(int argc, char** argv) {
    try {
        const CommandLine line(CommandLine::fromMain(argc, argv),
                               {{"root", "appid", "ver", "key", "name", "main-name", "static"},
                                {"debug", "replace", "release", "download", "installer"}});
        if (line.flag("help")) {
            std::cout << kUsage;
            return 0;
        }
        // The root is looked at before anything is published; later it would exist in any case,
        // and NewRoot could not tell a new store from an old one.
        const update_server::VersionStore store(line.required("root"));
        NewRoot newRoot(store.root());
        const auto site = line.value("static");
        // True for "--root DIR --static SITE" alone. With a FILE but no --appid it is false, so
        // the run goes on to publishVersion, which asks for the missing option instead of ignoring
        // the file.
        const bool siteOnly = site && !line.value("appid") && !line.flag("download") && !line.flag("installer") &&
                              line.positional().empty();
        const int result = siteOnly ? 0 : publish(store, line);
        if (site && result == 0) writeStaticSite(store, *site);
        // Comes last on purpose: if writing the static site throws, a root made by this run is
        // removed as well, along with the version just published in it.
        if (result == 0) newRoot.keep();
        return result;
    } catch (const Error& error) {
        std::cerr << "vemo-publish: " << error.what() << "\n";
        return 1;
    } catch (const std::filesystem::filesystem_error& error) {
        // Standard library file calls throw this type, which is no platform::Error and would
        // otherwise end the program without a message.
        std::cerr << "vemo-publish: " << error.what() << "\n";
        return 1;
    }
}
