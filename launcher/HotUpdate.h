#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/ArchiveUnpacker.h"
#include "launcher/UpdateLimits.h"
#include "launcher/UpdateReply.h"
#include "platform/core/NotificationSource.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Value.h"
#include "platform/io/ZipLimits.h"

namespace platform {
class ConfigFile;
class HttpTransfer;
struct HttpFailure;
struct HttpResponse;
}  // namespace platform

namespace launcher {

class ArchiveUnpackerJob;

// The hot update client: reads the installed main.conf (or mainlocal.conf in backup mode),
// asks the update service which versions are newer, downloads each version's zip files
// into the documents directory and raises `ver` in the configuration after each version.
//
// Notifications: "localversion" (configuration read), "version" (after each rewrite),
// "error" (configuration or query failed, the reply was refused, or a listed file did not
// arrive or could not be saved; the work ends and the version of an unfinished entry stays
// unwritten),
// "progress" (payload: a map with bytesLoaded and bytesTotal of the current file),
// "complete" (nothing or everything applied; a file whose content is refused is skipped). The work starts on the loop's next turn, so listeners attached right after
// construction hear "localversion". Use from the event loop thread.
class HotUpdate : public platform::NotificationSource {
public:
    static constexpr const char* LOCAL_VERSION = "localversion";
    static constexpr const char* VERSION = "version";
    static constexpr const char* ERROR = "error";
    static constexpr const char* PROGRESS = "progress";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* kUpdateArchive = "wexa_update.zip";

    // isAndroid: documents mode (the configuration lives in the documents directory rather
    // than the application directory). defaultApkUrl: the installer URL when main.conf has
    // no apkURL.
    HotUpdate(bool isAndroid, std::string documentsUrl, bool backup = false, std::string defaultApkUrl = {});
    ~HotUpdate() override;

    std::int32_t baseVersion() const { return baseVersion_; }
    std::int32_t localVersion() const { return localVersion_; }
    std::int32_t version() const { return currentVersion_; }
    bool updateMain() const { return updateMain_; }
    std::int32_t progress() const { return progress_; }
    std::int32_t filesDownloaded() const { return filesDownloaded_; }
    std::int32_t filesListed() const { return filesListed_; }
    const std::string& apkUrl() const { return apkUrl_; }
    const std::string& mainName() const { return mainName_; }
    // The query sent (empty before it is sent), for the log and for tests.
    const std::string& queryUrl() const { return queryUrl_; }

    // What one update file may unpack to; set before the work starts (right after creation).
    void setUnpackLimits(const platform::ZipLimits& limits) { unpackLimits_ = limits; }

    std::string ver2string(std::int32_t relative) const;
    // Releases the version lists, the configuration, the reply and the downloader.
    void unsetup();

    // Whole-file read and write. A relative name is taken inside the documents directory;
    // an absolute path or a "file:" URL as it is. The write is atomic.
    static std::optional<platform::Bytes> readByteArray(const std::string& file);
    static bool saveByteArray(const std::string& file, const platform::Bytes& bytes);

    // The URL of an update file, under "/vidaroda/" beside the query's "/vado/"; each part
    // of the file's name is percent-encoded.
    static std::string fileUrl(const std::string& updateUrl, const std::string& appId, std::int32_t version,
                               const std::string& fileName);

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    using Entry = UpdateReply::Entry;

    void start();
    bool readConfiguration();
    void sendQuery(std::int32_t relative);
    void onReply(const platform::HttpResponse& response);
    void cancelDeadline();
    void fail(const std::string& why);
    void applyNext();
    void scheduleNext();
    void download(const Entry& entry, const std::string& file);
    void onDownloaded(const platform::Bytes& bytes);
    void onUnpacked(const ArchiveUnpacker::Result& result);
    void onDownloadFailed(const platform::HttpFailure& failure);
    void fileDone();
    void writeVersion(std::int32_t relative);
    void dropTransfer();

    bool isAndroid_;
    std::string documentsUrl_;
    bool backup_;
    std::string mainConfPath_;
    std::unique_ptr<platform::ConfigFile> mainConf_;
    std::int32_t localVersion_ = 0;
    std::int32_t baseVersion_;
    std::string mainName_;
    std::string apkUrl_;
    std::string host_;
    std::string appId_;
    std::int32_t verDebug_ = 0;
    std::int32_t currentVersion_ = 0;
    std::vector<Entry> versions_;
    std::size_t entryIndex_ = 0;
    std::size_t fileIndex_ = 0;
    std::string currentFile_;
    bool updateMain_ = false;
    std::int32_t progress_ = 0;
    std::int32_t filesDownloaded_ = 0;
    std::int32_t filesListed_ = 0;
    std::string queryUrl_;
    std::int32_t queriedVersion_ = 0;
    UpdateLimits limits_;
    std::shared_ptr<platform::HttpTransfer> transfer_;
    platform::ZipLimits unpackLimits_;
    std::unique_ptr<ArchiveUnpackerJob> unpacking_;  // the downloaded file, while it is written
    platform::TimerId pending_ = 0;
    platform::TimerId deadline_ = 0;
};

}  // namespace launcher
