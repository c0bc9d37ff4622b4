// The launcher's configuration reader on any text, as main.conf of the application
// directory and as mainlocal.conf of the documents directory: nothing (logged) or the
// settings; a rewrite reads back with the same settings.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "launcher/ConfigFile.h"
#include "launcher/PackagedConfig.h"
#include "launcher/VersionText.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/Directory.h"
#include "platform/testing/TempDir.h"

namespace {

const platform::testing::TempDir& folder() {
    static const platform::testing::TempDir dir;
    return dir;
}

constexpr const char* kSettings[] = {"documentsUrl", "appid", "ver", "baseVersion", "versionDebug", "updateURL",
                                     "mainName", "apkURL", "publicKey", "downloadHost", "installerHost"};

void readSettings(const launcher::ConfigFile& conf) {
    for (const char* setting : kSettings) {
        (void)conf.has(setting);
        const std::string text = conf.text(setting);
        (void)conf.number(setting);
        (void)launcher::VersionText::legacyRelative(text);
        (void)launcher::VersionText::display(launcher::VersionText::wholeNumber(text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const std::string_view text = fuzzing::textOf(data, size);
    platform::AtomicFile::write(folder().file("main.conf"), text);
    platform::AtomicFile::write(folder().file("mainlocal.conf"), text);

    const platform::Directory application = platform::Directory::readOnly(folder().path());
    if (const auto packaged = launcher::PackagedConfig::read(application)) {
        fuzzing::require(!packaged->documentsUrl.empty(), "a packaged configuration names its documentsUrl");
        (void)launcher::PackagedConfig::withScheme(packaged->documentsUrl, "https");
    }

    const platform::Directory documents = platform::Directory::writable(folder().path());
    auto conf = launcher::ConfigFile::read(documents, "mainlocal.conf");
    if (!conf) return 0;
    readSettings(*conf);
    // What the update client does after each version: raise ver and write the file back.
    const std::string oldVer = conf->text("ver");
    conf->setText("ver", std::to_string(std::int64_t(launcher::VersionText::wholeNumber(oldVer)) + 1));
    fuzzing::require(conf->save(), "a configuration that was read can be written back");
    const auto reread = launcher::ConfigFile::read(documents, "mainlocal.conf");
    fuzzing::require(reread.has_value(), "a rewritten configuration reads back");
    fuzzing::require(reread->text("ver") == conf->text("ver"), "a rewrite keeps the raised version");
    for (const char* setting : kSettings)
        fuzzing::require(reread->number(setting) == conf->number(setting), "a rewrite keeps every number");
    return 0;
}
