#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace update_server {

class VersionStore;

// The update service as plain files laid out like its URLs, for any static web server or
// CDN, so that devices need no change to use one:
//
//   SITE/vado/<appid>/<v>.json         the query's answer for a client at version v
//   SITE/vado/<appid>/debug/<v>.json   the same with debug=1 (test versions too)
//   SITE/vado/.none.json               the answer when nothing is newer (v past the newest,
//                                      an unknown appid, no appid)
//   SITE/vidaroda/<appid>/<ver>/<file> the update files (hard links to the store's, or copies)
//   SITE/download/<file>, SITE/demo/down/<file>
//   SITE/nginx-vemo.conf               nginx directives for a server block that map the query
//                                      "/vado/?v=…&appid=…" to its answer file
//
// Answers are written for every v from 0 to the newest version and come from the same code
// as the server's, so both answer alike. Files go in before the answers that list them, and
// what the store no longer has leaves the site after them, so a site that is being served
// never lists a file it lacks.
class StaticSite {
public:
    static constexpr std::string_view nginxFile = "nginx-vemo.conf";
    // More versions than this would make too many answer files.
    static constexpr int newestVersionLimit = 100'000;

    struct Summary {
        std::size_t files = 0;    // update files and downloads in the site
        std::size_t answers = 0;  // answer files
    };

    StaticSite(const VersionStore& store, std::filesystem::path folder);

    // Brings the site in line with the store. Throws Error when a version is past the limit.
    Summary write() const;

private:
    using Paths = std::set<std::filesystem::path>;

    void mirrorFiles(Paths& written, Summary& summary) const;
    void writeAnswers(Paths& written, Summary& summary) const;
    void writeNginxConfiguration() const;
    void removeStale(const Paths& written) const;

    const VersionStore& store_;
    std::filesystem::path folder_;
};

}  // namespace update_server
