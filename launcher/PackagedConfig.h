#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/io/ZipLimits.h"

namespace platform {
class ConfigFile;
class Directory;
}  // namespace platform

namespace launcher {

// The launcher's settings from the packaged, read-only main.conf of the application
// directory: the client's folder and ids, and the settings of this build's services.
struct PackagedConfig {
    std::string documentsUrl;
    std::int32_t appId = 0;
    std::int32_t ver = 0;
    std::string publicKey;      // the key every module in the documents directory is signed with
    std::string downloadBase;   // scheme and host of the main-module download endpoint
    std::string installerUrl;   // the default installer URL
    platform::ZipLimits unpackLimits;  // unpackEntryLimitMB, unpackArchiveLimitMB: what one archive may write

    // Nothing (logged) when main.conf is missing, is not XML or names no documentsUrl.
    static std::optional<PackagedConfig> read(const platform::Directory& application);
    // The settings of a main.conf already read; nothing (logged) when it names no documentsUrl.
    static std::optional<PackagedConfig> from(const platform::ConfigFile& conf);
    // "https://" + host unless the setting names its own scheme (a LAN server without TLS).
    static std::string withScheme(const std::string& host, const std::string& defaultScheme);
};

}  // namespace launcher
