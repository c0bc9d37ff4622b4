#include "launcher/PackagedConfig.h"

#include "platform/io/ConfigFile.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"

namespace launcher {
namespace {

constexpr const char* kDefaultHost = "localhost";

std::string orDefault(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

// A limit in MiB; 0, negative or absent keeps the default.
std::uint64_t megabytes(std::int32_t setting, std::uint64_t fallback) {
    // Widening before the shift keeps large settings intact: 4096 gives 4294967296 bytes, which 32
    // bits cannot hold.
    return setting > 0 ? std::uint64_t(setting) << 20 : fallback;
}

}  // namespace

std::optional<PackagedConfig> PackagedConfig::read(const platform::Directory& application) {
    const auto conf = platform::ConfigFile::read(application, "main.conf");
    if (!conf) return std::nullopt;
    return from(*conf);
}

std::optional<PackagedConfig> PackagedConfig::from(const platform::ConfigFile& conf) {
    PackagedConfig config;
    config.documentsUrl = conf.text("documentsUrl");
    if (config.documentsUrl.empty()) {
        platform::trace("[Main] the packaged main.conf names no documentsUrl");
        return std::nullopt;
    }
    config.appId = conf.number("appid");
    config.ver = conf.number("ver");
    config.publicKey = conf.text("publicKey");
    config.downloadBase = withScheme(orDefault(conf.text("downloadHost"), kDefaultHost), "https");
    config.installerUrl =
        withScheme(orDefault(conf.text("installerHost"), kDefaultHost), "http") + "/demo/down/vemo_sp.apk";
    config.unpackLimits.maxEntryBytes = megabytes(conf.number("unpackEntryLimitMB"), config.unpackLimits.maxEntryBytes);
    config.unpackLimits.maxArchiveBytes =
        megabytes(conf.number("unpackArchiveLimitMB"), config.unpackLimits.maxArchiveBytes);
    return config;
}

std::string PackagedConfig::withScheme(const std::string& host, const std::string& defaultScheme) {
    std::string base = host.find("://") == std::string::npos ? defaultScheme + "://" + host : host;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

}  // namespace launcher
