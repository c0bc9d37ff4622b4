/*
 * Asks an update service which versions lie above the installed one, then fetches and unpacks
 * their files one after another and records each finished version in the configuration. No step
 * waits for the network: it starts a transfer, a timer or a job and returns, and the callback
 * leads on to the next step. Two indexes mark the place in the list of versions, and one transfer
 * slot serves first the query and then the downloads in turn. Listeners hear of progress, of each
 * recorded version, and of completion or an error.
 */
#include "launcher/HotUpdate.h"

#include <algorithm>

#include "launcher/ArchiveUnpacker.h"
#include "launcher/ArchiveUnpackerJob.h"
#include "platform/io/ConfigFile.h"
#include "launcher/UpdateReply.h"
#include "launcher/VersionText.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/MemberTable.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/FileUrl.h"
#include "platform/io/StandardFolders.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/UrlQuery.h"

namespace launcher {
namespace {

// Used only when the constructor is given no package URL; an "apkURL" in the configuration
// replaces either one.
constexpr const char* kFallbackApkUrl = "http://localhost/demo/down/vemo_sp.apk";

void log(const std::string& line) { platform::trace("[HotUpdate] " + line); }

// A file named by a caller: a "file:" URL, an absolute path, or a name in the documents directory.
std::filesystem::path localPath(const std::string& file) {
    if (auto path = platform::FileUrl::toPath(file)) return *path;
    const std::filesystem::path path(file);
    if (path.is_absolute()) return path;
    return platform::StandardFolders::documentsDirectory().resolve(file);
}

// Each "/"-separated part of an update file's name percent-encoded on its own, so that a
// space or "#" cannot break the URL and folders in the name stay folders.
std::string encodePath(std::string_view path) {
    // For example "a b/c#1.png" becomes "a%20b/c%231.png". At the last part slash is npos, so
    // slash - start is a huge count, which substr cuts down to the end of the text.
    std::string encoded;
    for (std::size_t start = 0;;) {
        const auto slash = path.find('/', start);
        encoded += platform::percentEncode(path.substr(start, slash - start));
        if (slash == std::string_view::npos) return encoded;
        encoded += '/';
        start = slash + 1;
    }
}

}  // namespace

// The base version, main name and package URL set here are defaults that readConfiguration
// replaces when the configuration has its own. The start waits for the next turn of the loop, so
// that the caller can add listeners before the first event is dispatched.
HotUpdate::HotUpdate(bool isAndroid, std::string documentsUrl, bool backup, std::string defaultApkUrl)
    : isAndroid_(isAndroid),
      documentsUrl_(std::move(documentsUrl)),
      backup_(backup),
      baseVersion_(VersionText::kDefaultBase),
      mainName_("Main.so"),
      apkUrl_(defaultApkUrl.empty() ? kFallbackApkUrl : std::move(defaultApkUrl)) {
    mainConfPath_ = documentsUrl_ + (backup_ ? "/mainlocal.conf" : "/main.conf");
    pending_ = platform::EventLoop::get().setTimeout(0, [this] {
        // Cleared first, because a nonzero pending_ means a timer that the destructor still has to
        // cancel.
        pending_ = 0;
        start();
    });
}

// The timers and the transfer's callbacks hold a plain `this`, so they must be cancelled before
// the object goes.
HotUpdate::~HotUpdate() {
    if (pending_) platform::EventLoop::get().cancel(pending_);
    cancelDeadline();
    if (transfer_) transfer_->cancel();
}

std::string HotUpdate::ver2string(std::int32_t relative) const { return VersionText::display(relative, baseVersion_); }

void HotUpdate::start() {
    if (!readConfiguration()) return;
    dispatch(LOCAL_VERSION);
    verDebug_ = mainConf_->number("versionDebug");
    // An empty updateURL leaves host_ as it was; if that is empty too, sendQuery ends the run with
    // an error.
    if (const std::string url = mainConf_->text("updateURL"); !url.empty()) host_ = url;

    const std::string ver = mainConf_->text("ver");
    std::int32_t relative = 0;
    if (VersionText::isLegacy(ver)) {
        relative = std::max(0, VersionText::legacyRelative(ver));
        // A version in the legacy form is rewritten at once as base plus relative, the form that
        // writeVersion uses for every later version.
        writeVersion(relative);
    } else {
        relative = localVersion_ - baseVersion_;
    }
    // With base 100, a "ver" of 125 asks from 25, while a "ver" of 90 gives -10 and asks from 0.
    sendQuery(std::max(0, relative));
}

bool HotUpdate::readConfiguration() {
    const platform::Directory folder = isAndroid_ ? platform::StandardFolders::documentsDirectory()
                                                  : platform::StandardFolders::applicationDirectory();
    auto conf = platform::ConfigFile::read(folder, mainConfPath_);
    if (!conf) {
        // Silence here would leave the launcher waiting forever; an error lets it try the backup.
        fail("no readable configuration " + mainConfPath_);
        return false;
    }
    mainConf_ = std::make_unique<platform::ConfigFile>(std::move(*conf));
    localVersion_ = mainConf_->number("ver");
    // Has to be read before currentVersion_ is worked out below, which subtracts it.
    if (mainConf_->has("baseVersion")) baseVersion_ = mainConf_->number("baseVersion");
    if (mainConf_->has("mainName")) mainName_ = mainConf_->text("mainName");
    if (mainConf_->has("apkURL")) apkUrl_ = mainConf_->text("apkURL");
    appId_ = mainConf_->text("appid");
    limits_ = UpdateLimits::from(*mainConf_);
    currentVersion_ = std::max(0, localVersion_ - baseVersion_);
    return true;
}

void HotUpdate::sendQuery(std::int32_t relative) {
    if (host_.empty()) {
        fail("no updateURL in " + mainConfPath_);
        return;
    }
    // Kept for onReply, which gives it to the parser as the version that the reply must go beyond.
    queriedVersion_ = relative;
    // For version 25 with debugging on and appid "7" this adds "?v=25&debug=1&appid=7". The "?" is
    // always added, so updateURL must not carry a query of its own.
    queryUrl_ = host_ + "?v=" + std::to_string(relative) + (verDebug_ != 0 ? "&debug=1" : "") + "&appid=" + appId_;
    log("query " + queryUrl_);
    platform::HttpTransfer::Callbacks callbacks;
    callbacks.onComplete = [this](const platform::HttpResponse& response) {
        // The deadline has to go before the reply is handled: it cancels whatever transfer_ holds,
        // which by then could be the first download. dropTransfer also has to come before onReply,
        // which may put that download into transfer_ before it returns.
        cancelDeadline();
        dropTransfer();
        onReply(response);
    };
    callbacks.onFailure = [this](const platform::HttpFailure& failure) {
        cancelDeadline();
        dropTransfer();
        fail("query failed: " + failure.message);
    };
    platform::HttpRequest request{queryUrl_, {}};
    request.maxBodyBytes = limits_.maxReplyBytes;
    transfer_ = std::make_shared<platform::HttpTransfer>(std::move(request), std::move(callbacks));
    // A server that accepts and then trickles must not hold the start-up for minutes.
    deadline_ = platform::EventLoop::get().setTimeout(limits_.queryTimeoutMs, [this] {
        deadline_ = 0;
        if (transfer_) transfer_->cancel();
        // This runs from the timer and not inside a callback of the transfer, so the transfer is
        // released directly and not through dropTransfer.
        transfer_.reset();
        fail("query refused: no whole reply within " + std::to_string(limits_.queryTimeoutMs) + " ms");
    });
}

void HotUpdate::cancelDeadline() {
    if (deadline_) platform::EventLoop::get().cancel(deadline_);
    deadline_ = 0;
}

// Only reports: it stops nothing and clears no state. A caller must return after it without
// scheduling another step.
void HotUpdate::fail(const std::string& why) {
    log(why);
    dispatch(ERROR);
}

void HotUpdate::onReply(const platform::HttpResponse& response) {
    // Only versions above the one asked from are taken: an update never goes back.
    UpdateReply reply = UpdateReply::parse(response.text(), queriedVersion_, mainName_, limits_);
    if (reply.failed()) {
        fail("reply refused: " + reply.failure());
        return;
    }
    for (const auto& line : reply.skipped()) log("skipped " + line);
    filesListed_ = reply.fileCount();
    updateMain_ = reply.updateMain();
    versions_ = reply.takeEntries();
    log("versions to apply: " + std::to_string(versions_.size()) + ", files: " + std::to_string(filesListed_));
    // A reply without versions goes straight to COMPLETE.
    applyNext();
}

// Does the next piece of work and returns as soon as a download has started. With version 26 of
// two files and version 27 of none, the first two calls each start a download; the third writes
// 26, goes on to write 27 and dispatches COMPLETE.
void HotUpdate::applyNext() {
    while (entryIndex_ < versions_.size()) {
        const Entry& entry = versions_[entryIndex_];
        // Set before the version's first file is fetched, because onDownloaded passes it on as the
        // version that module signatures must name.
        if (fileIndex_ == 0) currentVersion_ = entry.version;
        if (fileIndex_ < entry.files.size()) {
            download(entry, entry.files[fileIndex_]);
            return;
        }
        // Reached only when all files of the version have been dealt with. `entry` must not be
        // used after this call, since a listener may call unsetup, which clears versions_.
        writeVersion(entry.version);
        ++entryIndex_;
        fileIndex_ = 0;
        if (!mainConf_) return;  // released by a listener of "version"
    }
    log("complete at version " + std::to_string(currentVersion_));
    dispatch(COMPLETE);
}

// Each step runs on a fresh turn of the loop, so that the screen can show it.
void HotUpdate::scheduleNext() {
    pending_ = platform::EventLoop::get().setTimeout(0, [this] {
        pending_ = 0;
        applyNext();
    });
}

void HotUpdate::download(const Entry& entry, const std::string& file) {
    currentFile_ = file;
    // A match anywhere in the name is enough: with "Main.so", the file "lib/Main.so.zip" counts as
    // well.
    if (file.find(mainName_) != std::string::npos) updateMain_ = true;
    const std::string url = fileUrl(host_, appId_, entry.version, file);
    log("download " + url);
    progress_ = 0;
    platform::HttpTransfer::Callbacks callbacks;
    callbacks.onProgress = [this](std::uint64_t loaded, std::uint64_t total) {
        // The fraction is cut off, so 2 of 3 bytes give 66. A total of 0 is kept out of the
        // division and shows as 0.
        progress_ = total == 0 ? 0 : static_cast<std::int32_t>(double(loaded) / double(total) * 100);
        platform::ValueMap payload{{"bytesLoaded", double(loaded)}, {"bytesTotal", double(total)}};
        dispatch(PROGRESS, platform::Value(std::move(payload)));
    };
    callbacks.onComplete = [this](const platform::HttpResponse& response) {
        dropTransfer();
        onDownloaded(response.body);
    };
    callbacks.onFailure = [this](const platform::HttpFailure& failure) {
        dropTransfer();
        onDownloadFailed(failure);
    };
    transfer_ = std::make_shared<platform::HttpTransfer>(platform::HttpRequest{url, {}}, std::move(callbacks));
}

// Every download is saved under the same archive name. That works because the next download starts
// only after this archive has been unpacked.
void HotUpdate::onDownloaded(const platform::Bytes& bytes) {
    const platform::Directory documents = platform::StandardFolders::documentsDirectory();
    const auto archive = documents.resolve(kUpdateArchive);
    // Saving and unpacking run on a worker; the next file follows once they are done.
    ArchiveUnpackerJob::Callbacks callbacks;
    // The bytes are captured by copy, because the worker uses them after this method has returned.
    callbacks.prepare = [archive, bytes] { platform::AtomicFile::write(archive, bytes); };
    callbacks.onDone = [this](const ArchiveUnpacker::Result& result) {
        // The job is ending inside its own callback, so it is handed to a timer and destroyed
        // later. unpacking_ is empty before onUnpacked runs, and a listener that calls unsetup
        // from there finds no job to wait for.
        platform::EventLoop::get().setTimeout(0, [finished = std::shared_ptr(std::move(unpacking_))] {});
        onUnpacked(result);
    };
    // Modules in it must be signed for the version it brings.
    unpacking_ = std::make_unique<ArchiveUnpackerJob>(archive, documents.path(), unpackLimits_, std::move(callbacks),
                                                      static_cast<std::uint32_t>(std::max(0, currentVersion_)));
}

void HotUpdate::onUnpacked(const ArchiveUnpacker::Result& result) {
    using Outcome = ArchiveUnpacker::Result::Outcome;
    if (result.ok()) {
        // Counts applied archives only, so it can end below filesListed_ when some were skipped or
        // refused.
        ++filesDownloaded_;
        log("applied " + currentFile_ + " (" + std::to_string(result.written) + " files)");
    } else if (result.badContent()) {
        // Counted as a failed download: skipped, and the version is still written.
        log((result.refused() ? "refused " : "skipped ") + currentFile_ + ": " + result.reason);
    } else {
        // Not saved or not written: like a file that did not arrive, the version stays
        // unwritten so that the next start fetches the file again.
        fail((result.outcome == Outcome::NotSaved ? "could not save " : "could not unpack ") + currentFile_ + ": " +
             result.reason);
        // Returning without fileDone leaves both indexes in place and schedules nothing, which
        // ends the run.
        return;
    }
    fileDone();
}

// A file that did not arrive ends the run before its version is written, so that the next
// query asks again from the last version whose files all arrived.
void HotUpdate::onDownloadFailed(const platform::HttpFailure& failure) {
    fail("download of " + currentFile_ + " failed: " + failure.message);
}

// Called for applied and for skipped files alike. Moving the index before scheduling matters, as
// applyNext would otherwise fetch the same file again.
void HotUpdate::fileDone() {
    ++fileIndex_;
    scheduleNext();
}

void HotUpdate::writeVersion(std::int32_t relative) {
    if (!mainConf_) return;
    // The file holds the absolute number: base 100 and relative 25 are written as "125", from
    // which start takes the base off again. The sum is made in 64 bits so that it cannot overflow.
    mainConf_->setText("ver", std::to_string(std::int64_t(baseVersion_) + relative));
    if (mainConf_->save()) log(mainConfPath_ + " ver " + mainConf_->text("ver"));
    dispatch(VERSION);
}

// The transfer is finishing inside its own callback: it is destroyed on the next turn.
void HotUpdate::dropTransfer() {
    if (!transfer_) return;
    // Moving leaves transfer_ empty, so the next request can take its place while the finished one
    // waits to be destroyed.
    platform::EventLoop::get().setTimeout(0, [finished = std::move(transfer_)] {});
}

void HotUpdate::unsetup() {
    versions_.clear();
    entryIndex_ = fileIndex_ = 0;
    // An empty mainConf_ is also the sign of release: writeVersion does nothing without it, and
    // applyNext stops after a version's event.
    mainConf_.reset();
    cancelDeadline();
    if (transfer_) transfer_->cancel();
    transfer_.reset();
    // Waits for the worker thread to end if an archive is being unpacked.
    unpacking_.reset();
}

std::string HotUpdate::fileUrl(const std::string& updateUrl, const std::string& appId, std::int32_t version,
                               const std::string& fileName) {
    std::string url = updateUrl;
    // The 6 is the length of "/vado/", and only its first occurrence is replaced. With
    // "host/vado/", appid "7", version 26 and "a b.zip" the result is
    // "host/vidaroda/7/26/a%20b.zip". No "/" is put before the appid, so the update URL has to end
    // in one.
    if (const auto at = url.find("/vado/"); at != std::string::npos) url.replace(at, 6, "/vidaroda/");
    return url + appId + "/" + std::to_string(version) + "/" + encodePath(fileName);
}

std::optional<platform::Bytes> HotUpdate::readByteArray(const std::string& file) {
    try {
        const auto path = localPath(file);
        // Opens the folder that holds the file, not the documents directory, because localPath may
        // give an absolute path elsewhere.
        return platform::Directory::readOnly(path.parent_path()).readFile(path.filename().string());
    } catch (const platform::Error& e) {
        log("readByteArray " + file + ": " + e.what());
        return std::nullopt;
    }
}

bool HotUpdate::saveByteArray(const std::string& file, const platform::Bytes& bytes) {
    try {
        // localPath is called inside the try, so an Error from resolving the name also ends in a
        // log line and false.
        platform::AtomicFile::write(localPath(file), bytes);
        return true;
    } catch (const platform::Error& e) {
        log("saveByteArray " + file + ": " + e.what());
        return false;
    }
}

const platform::MemberTable& HotUpdate::classMembers() {
    using Args = platform::ValueList;
    // Built once, on the first call, and linked to the table of NotificationSource. Some names
    // differ from the methods behind them: "updataNum" gives filesDownloaded() and "updataTotal"
    // gives filesListed(). ver2string without an argument shows version 0.
    static const auto table =
        platform::MemberTableOf<HotUpdate>("HotUpdate", &NotificationSource::classMembers())
            .getter("baseVersion", [](const HotUpdate& h) { return h.baseVersion(); })
            .getter("localVersion", [](const HotUpdate& h) { return h.localVersion(); })
            .getter("version", [](const HotUpdate& h) { return h.version(); })
            .getter("updateMain", [](const HotUpdate& h) { return h.updateMain(); })
            .getter("progress", [](const HotUpdate& h) { return h.progress(); })
            .getter("updataNum", [](const HotUpdate& h) { return h.filesDownloaded(); })
            .getter("updataTotal", [](const HotUpdate& h) { return h.filesListed(); })
            .getter("apkURL", [](const HotUpdate& h) { return h.apkUrl(); })
            .method("ver2string", [](HotUpdate& h, const Args& a) { return h.ver2string(a.empty() ? 0 : a[0].toInt()); })
            .method("unsetup", [](HotUpdate& h, const Args&) { h.unsetup(); });
    return table;
}

}  // namespace launcher
