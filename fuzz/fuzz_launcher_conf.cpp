// The launcher's configuration reader on any text, as the packaged main.conf and as the
// update client's copy: nothing (logged) or the settings; a rewrite reads back with the
// same settings. Everything stays in memory, so one input costs microseconds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/io/ConfigFile.h"
#include "launcher/PackagedConfig.h"
#include "launcher/UpdateLimits.h"
#include "launcher/VersionText.h"
#include "platform/io/Directory.h"

namespace {

constexpr const char* kSettings[] = {"documentsUrl", "appid",     "ver",          "baseVersion",   "versionDebug",
                                     "updateURL",    "mainName",  "apkURL",       "publicKey",     "downloadHost",
                                     "installerHost", "maxReplyBytes", "maxReplyVersions", "queryTimeoutMs"};

// Never written to: save() is not called.
const platform::Directory& folder() {
    static const platform::Directory dir = platform::Directory::readOnly("/nonexistent");
    return dir;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void readSettings(const platform::ConfigFile& conf) {
    for (const char* setting : kSettings) {
        (void)conf.has(setting);
        const std::string text = conf.text(setting);
        fuzzing::require(text.empty() || (!isSpace(text.front()) && !isSpace(text.back())),
                         "text settings come without the white space around them");
        (void)conf.number(setting);
        (void)launcher::VersionText::legacyRelative(text);
        (void)launcher::VersionText::display(launcher::VersionText::wholeNumber(text));
    }
    const auto limits = launcher::UpdateLimits::from(conf);
    fuzzing::require(limits.maxReplyBytes > 0 && limits.maxReplyVersions > 0 && limits.maxReplyFiles > 0 &&
                         limits.queryTimeoutMs > 0,
                     "every limit stays positive");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const std::string_view text = fuzzing::textOf(data, size);
    auto conf = platform::ConfigFile::fromText(folder(), "main.conf", text);
    if (!conf) return 0;
    if (const auto packaged = launcher::PackagedConfig::from(*conf)) {
        fuzzing::require(!packaged->documentsUrl.empty(), "a packaged configuration names its documentsUrl");
        (void)launcher::PackagedConfig::withScheme(packaged->documentsUrl, "https");
    }
    readSettings(*conf);
    // What the update client does after each version: raise ver and write the file back.
    const std::string oldVer = conf->text("ver");
    conf->setText("ver", std::to_string(std::int64_t(launcher::VersionText::wholeNumber(oldVer)) + 1));
    const auto reread = platform::ConfigFile::fromText(folder(), "main.conf", conf->toText());
    fuzzing::require(reread.has_value(), "a rewritten configuration reads back");
    fuzzing::require(reread->text("ver") == conf->text("ver"), "a rewrite keeps the raised version");
    for (const char* setting : kSettings)
        fuzzing::require(reread->number(setting) == conf->number(setting), "a rewrite keeps every number");
    return 0;
}
