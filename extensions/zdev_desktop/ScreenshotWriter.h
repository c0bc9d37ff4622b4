#pragma once

#include <filesystem>
#include <map>

#include "extensions/zdev_desktop/BackgroundWorker.h"

namespace platform {
class Directory;
class ExtensionHost;
}  // namespace platform

namespace extensions::zdev {

// Screenshots of the current stage as PNG files "screenshots/screenshot-<n>.png" in the
// documents directory, n counting up from 1 past every file already there. The stage is
// drawn at once, on the event thread; encoding and writing happen on a worker, which then
// reports the file's absolute path, or what went wrong as "Other".
class ScreenshotWriter {
public:
    explicit ScreenshotWriter(platform::ExtensionHost& host) : host_(host) {}

    void capture();

private:
    int nextNumber(const platform::Directory& documents);

    platform::ExtensionHost& host_;
    // Numbers handed out per folder, so that shots still being written are not overwritten.
    std::map<std::filesystem::path, int> lastNumbers_;
    BackgroundWorker worker_;  // declared last: finishes its writes before the rest goes
};

}  // namespace extensions::zdev
