#include "Publisher.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <system_error>

#include "VersionStore.h"
#include "ZipWriter.h"
#include "platform/core/Error.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/io/ZipEntryName.h"

namespace update_server {
namespace fs = std::filesystem;
using platform::Error;

namespace {

// A hidden folder beside the versions, where an archive is built before it is moved into
// place; removed with whatever is left in it.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& parent) {
        // The process id separates processes and the counter separates publications within one,
        // even on several threads.
        static std::atomic<unsigned> counter{0};
        fs::create_directories(parent);
        for (;;) {
            path_ = parent / (".publish-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
            // create_directory() returns false when the folder exists already, for instance left
            // by an earlier process with the same id; the next number is tried then. Other
            // failures throw.
            if (fs::create_directory(path_)) return;
        }
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    // Errors are swallowed because a destructor must not throw. When publish() has renamed the
    // folder itself into place, nothing is left at this path and the call does nothing.
    ~StagingFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Checks the key before anything is written, so a bad key cannot leave half a publication.
void requireKeyForModules(const std::vector<PackedFile>& files, const std::string& privateKey) {
    const auto module = std::find_if(files.begin(), files.end(), [](const PackedFile& f) { return f.isModule(); });
    if (module == files.end()) return;
    if (privateKey.empty()) throw Error("a private key is needed: " + module->name + " is a module and is signed");
    platform::Signature::publicKeyOf(privateKey);
    for (const auto& file : files) {
        if (file.isModule() && !platform::ModuleSignature::isModuleName(platform::ModuleSignature::moduleName(file.name)))
            throw Error("\"" + file.name + "\" cannot name a module: letters, digits, \"_\", \"-\" and \".\" only");
    }
}

// The module's signature names it (its file name without folder and extension) and the
// version it is published in, so that it holds for no other module and no other version.
platform::Bytes signatureText(const platform::Bytes& content, const PackedFile& file, int version,
                              const std::string& privateKey) {
    const platform::ModuleSignature::Claim claim{platform::ModuleSignature::moduleName(file.name),
                                                 static_cast<std::uint32_t>(version)};
    const std::string text = platform::ModuleSignature::sign(content, claim, privateKey);
    return {text.begin(), text.end()};
}

// Every file is checked before anything is written, so that a missing one leaves nothing behind.
void requireReadable(const std::vector<PackedFile>& files) {
    for (const auto& file : files) {
        std::error_code error;
        if (!fs::is_regular_file(file.source, error) || !std::ifstream(file.source, std::ios::binary))
            throw Error("cannot read " + file.source.string() + " (for " + file.name + ")");
    }
}

// Uses the error code form so that callers get an Error naming both paths, not a filesystem_error.
void renameOrFail(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) throw Error("cannot move " + from.string() + " to " + to.string() + ": " + error.message());
}

}  // namespace

std::string Publisher::archiveNameFor(const PublishRequest& request) const {
    // The base name decides, so "vemo/Main.so" brings the launcher "Main.so" too.
    const bool bringsLauncher = std::any_of(request.files.begin(), request.files.end(),
                                            [&](const PackedFile& f) { return f.baseName() == request.mainName; });
    std::string name = request.archiveName;
    // With the launcher "Main.so" packed the default is "Main.so.zip", otherwise "update.zip".
    // publish() has refused an empty mainName, so name.front() below has a character to look at.
    if (name.empty()) name = bringsLauncher ? request.mainName + ".zip" : std::string(defaultArchiveName);
    if (!platform::ZipEntryName::safe(name) || name.find('/') != std::string::npos || name.front() == '.' ||
        name.find('.') == std::string::npos)
        throw Error("\"" + name + "\" cannot name an update file: a plain file name with a \".\", not hidden");
    // Clients learn that a version needs a new installer only from the update file's name.
    if (bringsLauncher && name.find(request.mainName) == std::string::npos)
        throw Error("this version brings the launcher module " + request.mainName +
                    ": its update file's name must contain \"" + request.mainName + "\"");
    return name;
}

fs::path Publisher::publish(const PublishRequest& request) const {
    if (request.files.empty()) throw Error("nothing to publish");
    if (request.mainName.empty()) throw Error("the launcher module's name cannot be empty");
    const std::string archiveName = archiveNameFor(request);
    for (const auto& file : request.files) {
        if (file.name.find('.') == std::string::npos)
            throw Error("\"" + file.name + "\" has no \".\" in its name: clients skip such entries");
    }
    requireKeyForModules(request.files, request.privateKey);
    requireReadable(request.files);

    const fs::path versionFolder = store_.versionFolder(request.appId, request.version);
    const bool exists = fs::is_directory(versionFolder);
    if (exists && request.debugOnly && !fs::exists(versionFolder / VersionStore::debugMarker))
        throw Error("version " + std::to_string(request.version) + " is already offered to every client");
    if (exists && !request.replace && fs::exists(versionFolder / archiveName))
        throw Error(archiveName + " is published in version " + std::to_string(request.version) +
                    " already (replace it on purpose only)");

    StagingFolder staging(versionFolder.parent_path());
    ZipWriter archive(staging.path() / archiveName);
    for (const auto& file : request.files) {
        platform::Bytes content = file.read();
        platform::Bytes signature =
            file.isModule() ? signatureText(content, file, request.version, request.privateKey) : platform::Bytes();
        archive.add(file.name, std::move(content));
        if (file.isModule()) archive.add(file.name + ".sig", std::move(signature));
    }
    archive.commit();

    if (exists) {
        renameOrFail(staging.path() / archiveName, versionFolder / archiveName);
    } else {
        if (request.debugOnly) platform::AtomicFile::write(staging.path() / VersionStore::debugMarker, "");
        renameOrFail(staging.path(), versionFolder);
    }
    return versionFolder / archiveName;
}

bool Publisher::release(const std::string& appId, int version) const {
    const fs::path folder = store_.versionFolder(appId, version);
    if (!fs::is_directory(folder))
        throw Error("there is no version " + std::to_string(version) + " of application " + appId);
    // remove() returns false when there is no marker, which means the version was released before.
    return fs::remove(folder / VersionStore::debugMarker);
}

std::vector<fs::path> Publisher::placeDownloads(const std::string& folder, const std::vector<PackedFile>& files,
                                                const std::string& privateKey) const {
    if (files.empty()) throw Error("nothing to place");
    for (const auto& file : files) {
        if (file.name.find('/') != std::string::npos || file.name.front() == '.')
            throw Error("\"" + file.name + "\" cannot name a download: a plain file name, not hidden");
    }
    requireKeyForModules(files, privateKey);
    requireReadable(files);
    std::vector<fs::path> written;
    for (const auto& file : files) {
        const fs::path target = store_.root() / folder / file.name;
        const platform::Bytes content = file.read();
        platform::AtomicFile::write(target, content);
        written.push_back(target);
        if (!file.isModule()) continue;
        platform::AtomicFile::write(platform::Signature::signaturePath(target), signatureText(content, file, 0, privateKey));
        written.push_back(platform::Signature::signaturePath(target));
    }
    return written;
}

}  // namespace update_server
