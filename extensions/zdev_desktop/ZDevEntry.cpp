// The entry point of the extension file com.yoln.ZDev.so.
#include "extensions/zdev_desktop/ZDevDesktop.h"
#include "platform/host/ExtensionExport.h"

std::unique_ptr<platform::Extension> createExtension(platform::ExtensionHost& host) {
    return std::make_unique<extensions::zdev::ZDevDesktop>(host);
}
