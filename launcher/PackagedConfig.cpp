#include "launcher/PackagedConfig.h"

#include "launcher/ConfigFile.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"

namespace launcher {
namespace {

constexpr const char* kDefaultHost = "localhost";

std::string orDefault(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

}  // namespace

std::optional<PackagedConfig> PackagedConfig::read(const platform::Directory& application) {
    const auto conf = ConfigFile::read(application, "main.conf");
    if (!conf) return std::nullopt;
    PackagedConfig config;
    config.documentsUrl = conf->text("documentsUrl");
    if (config.documentsUrl.empty()) {
        platform::trace("[Main] the packaged main.conf names no documentsUrl");
        return std::nullopt;
    }
    config.appId = conf->number("appid");
    config.ver = conf->number("ver");
    config.publicKey = conf->text("publicKey");
    config.downloadBase = withScheme(orDefault(conf->text("downloadHost"), kDefaultHost), "https");
    config.installerUrl =
        withScheme(orDefault(conf->text("installerHost"), kDefaultHost), "http") + "/demo/down/vemo_sp.apk";
    return config;
}

std::string PackagedConfig::withScheme(const std::string& host, const std::string& defaultScheme) {
    std::string base = host.find("://") == std::string::npos ? defaultScheme + "://" + host : host;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

}  // namespace launcher
