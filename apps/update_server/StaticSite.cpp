/*
 * Writes the update service out as plain files that nginx can serve without a program behind it.
 * write() mirrors the store's files first, then stores a ready answer for each version query, then
 * the nginx configuration, and finally deletes what is out of date. mirrorFiles() and
 * writeAnswers() record their targets in one set of paths, and removeStale() deletes the files
 * missing from it. That order puts new archives in place before the answers that lead to them.
 */
#include "StaticSite.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "VersionQuery.h"
#include "VersionStore.h"
#include "platform/core/Error.h"
#include "platform/io/AtomicFile.h"

namespace update_server {
namespace fs = std::filesystem;
using platform::Error;

namespace {

// The same strings serve as folders in the store, as folders in the site and as locations in the
// nginx text, so a new entry needs a location there and its top folder in removeStale().
constexpr std::string_view kDownloadFolders[] = {"download", "demo/down"};

// A name beside the target that the site never serves (hidden), unique to this process.
fs::path stagingName(const fs::path& target) {
    // For "a/update.zip" in process 42 this is "a/.update.zip.publish-42". Being in the target's
    // own folder keeps the later rename within one file system.
    return target.parent_path() / (std::string(".").append(target.filename().string()) + ".publish-" + std::to_string(::getpid()));
}

// Puts the store's file at `target`: a hard link where the file system allows one, a copy
// elsewhere; renamed into place, so a reader sees the old file or the new one.
void placeFile(const fs::path& source, const fs::path& target) {
    std::error_code error;
    // Nothing to do when both names are already links to one file. Going on would also leave the
    // staging name behind, as rename() does nothing between two links to the same file. A missing
    // target gives false here.
    if (fs::equivalent(source, target, error)) return;
    fs::create_directories(target.parent_path());
    const fs::path staging = stagingName(target);
    // A leftover from an earlier process with the same id would make the hard link fail.
    fs::remove(staging, error);
    fs::create_hard_link(source, staging, error);
    // A hard link cannot cross file systems, among other limits, so a copy is tried next; if that
    // fails too, it throws.
    if (error) fs::copy_file(source, staging, fs::copy_options::overwrite_existing);
    fs::rename(staging, target);
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Leaves a file alone when it holds the text already, so that a CDN's sync sees no change.
void writeText(const fs::path& path, const std::string& text) {
    std::error_code error;
    if (fs::is_regular_file(path, error) && readText(path) == text) return;
    platform::AtomicFile::write(path, text);
}

// A root that is missing or cannot be listed gives an empty list, not an error. The names come in
// the order of the directory, which is unspecified.
std::vector<std::string> applications(const fs::path& root) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(root, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (VersionStore::isAppId(name)) names.push_back(name);
    }
    return names;
}

}  // namespace

// Made absolute because the path becomes nginx's root, and normalised because removeStale()
// compares paths as text with those recorded here.
StaticSite::StaticSite(const VersionStore& store, fs::path folder)
    : store_(store), folder_(fs::absolute(folder).lexically_normal()) {}

StaticSite::Summary StaticSite::write() const {
    Summary summary;
    Paths written;
    mirrorFiles(written, summary);
    writeAnswers(written, summary);
    writeNginxConfiguration();
    removeStale(written);
    return summary;
}

void StaticSite::mirrorFiles(Paths& written, Summary& summary) const {
    for (const auto& appId : applications(store_.root())) {
        for (const auto& version : store_.versions(appId)) {
            for (const auto& file : version.files) {
                const std::string relative = appId + "/" + std::to_string(version.version) + "/" + file;
                // The store's own lookup decides what is published; a file it does not report as
                // found is left out of the site, and an older copy there becomes stale.
                const FileLookup lookup = store_.updateFile(relative);
                if (lookup.outcome != FileLookup::Outcome::Found) continue;
                // insert() returns the stored path whether or not it was new, so the file is
                // recorded and placed in one go, for instance at vidaroda/A/3/update.zip.
                placeFile(lookup.path, *written.insert(folder_ / "vidaroda" / relative).first);
                ++summary.files;
            }
        }
    }
    for (const std::string_view folder : kDownloadFolders) {
        std::error_code error;
        // A store without this download folder sets the error, and the loop ends before its first
        // turn.
        for (fs::directory_iterator it(store_.root() / folder, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            const FileLookup lookup = store_.downloadFile(folder, name);
            if (lookup.outcome != FileLookup::Outcome::Found) continue;
            placeFile(lookup.path, *written.insert(folder_ / folder / name).first);
            ++summary.files;
        }
    }
}

void StaticSite::writeAnswers(Paths& written, Summary& summary) const {
    // Each answer comes from VersionQuery, so the files hold what that class computes for the same
    // parameters.
    const auto answer = [&](const fs::path& path, const VersionQuery::Parameters& parameters) {
        writeText(*written.insert(path).first, VersionQuery::answer(store_, parameters).json);
        ++summary.answers;
    };
    // The fallback for queries without a file of their own. Its hidden name makes a direct request
    // end in 404, while try_files can still read it.
    answer(folder_ / "vado" / ".none.json", {{"v", "0"}});
    for (const auto& appId : applications(store_.root())) {
        const auto versions = store_.versions(appId);
        if (versions.empty()) continue;
        // Relies on the store listing the newest version first.
        const int newest = versions.front().version;
        if (newest > newestVersionLimit)
            throw Error("version " + std::to_string(newest) + " of " + appId + " is past " +
                        std::to_string(newestVersionLimit) + ": a static site would need an answer for each version below it");
        // A newest version of 3 gives answers for 0, 1 and 2, each normal and debug, six files in
        // total. A client at 3 or later finds no file and gets the fallback.
        for (int v = 0; v < newest; ++v) {
            const std::string name = std::to_string(v) + ".json";
            answer(folder_ / "vado" / appId / name, {{"v", std::to_string(v)}, {"appid", appId}});
            answer(folder_ / "vado" / appId / "debug" / name, {{"v", std::to_string(v)}, {"appid", appId}, {"debug", "1"}});
        }
    }
}

// A query "v=2&debug=1&appid=A" fails the "^0?$" test, is rewritten to the internal location and
// reads vado/A/debug/2.json; without debug, or with debug=0, it reads vado/A/2.json. Symbolic
// links are disabled, which is why placeFile() makes hard links or copies. The regular expression
// for hidden names wins over the plain prefix locations.
void StaticSite::writeNginxConfiguration() const {
    // In a raw string the backslashes reach nginx unchanged. A closing parenthesis directly
    // followed by a double quote would end the literal, so the text must not contain that pair.
    const std::string text = R"(# The vemo update service as static files, written by vemo-publish --static with every
# publish. Include it in a server block of a stock nginx:
#     server { listen 80; include )" + (folder_ / nginxFile).string() + R"(; }
# The version query "/vado/?v=R[&debug=1]&appid=A" is answered from vado/A/[debug/]R.json;
# past the newest version, and for an unknown application, nothing is newer.
root )" + folder_.string() + R"(;
disable_symlinks on;
default_type application/octet-stream;
types {
    application/zip zip;
    text/plain sig;
}

location = /vado/ {
    default_type application/json;
    add_header Cache-Control no-cache always;
    if ($arg_v !~ "^(0|[1-9][0-9]{0,9})$") {
        return 400 '{"code":-1,"msg":"the query needs v, the client\'s version as a whole number"}';
    }
    if ($arg_appid !~ "^([A-Za-z0-9_-][A-Za-z0-9_.-]{0,63})?$") {
        return 400 '{"code":-1,"msg":"appid is not an application id"}';
    }
    # Only "return" and "rewrite ... last" are sound inside an "if" of nginx.
    if ($arg_debug !~ "^0?$") {
        rewrite ^ /vado/debug/ last;
    }
    try_files /vado/$arg_appid/$arg_v.json /vado/.none.json =500;
}
location = /vado/debug/ {
    internal;
    default_type application/json;
    add_header Cache-Control no-cache always;
    try_files /vado/$arg_appid/debug/$arg_v.json /vado/.none.json =500;
}
# Hidden names (test markers, files being placed) are never served.
location ~ "/\." {
    return 404;
}
location /vidaroda/ {
}
location /download/ {
}
location /demo/down/ {
}
location / {
    return 404;
}
)";
    writeText(folder_ / nginxFile, text);
}

// Files of the site that the store no longer has, and the folders they leave empty.
void StaticSite::removeStale(const Paths& written) const {
    // Only these four trees are cleaned; the configuration and other files beside them stay.
    // Staging files from an interrupted run are not in the set, so they go too.
    for (const char* top : {"vado", "vidaroda", "download", "demo"}) {
        const fs::path base = folder_ / top;
        std::error_code error;
        // Paths are gathered first and deleted after the walk, because changing a tree while
        // iterating over it gives unspecified results.
        std::vector<fs::path> stale;
        std::vector<fs::path> folders;
        for (fs::recursive_directory_iterator it(base, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error)) {
            if (it->is_directory(error)) folders.push_back(it->path());
            else if (!written.contains(it->path())) stale.push_back(it->path());
        }
        // Errors are ignored, so one file that cannot be removed does not stop the rest; the next
        // write() tries it again.
        for (const auto& path : stale) fs::remove(path, error);
        // Deepest first, so that a folder emptied by its children goes too; full ones stay.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) fs::remove(*it, error);
    }
}

}  // namespace update_server
