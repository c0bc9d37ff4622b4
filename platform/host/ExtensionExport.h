#pragma once

// Include this header in exactly one source file of a native extension and define there
// the function that makes the extension:
//
//   #include "platform/host/ExtensionExport.h"
//
//   std::unique_ptr<platform::Extension> createExtension(platform::ExtensionHost& host) {
//       return std::make_unique<MyExtension>(host);
//   }
//
// Build it as a module (vemo_add_module) whose file is named after the extension's
// identifier: "com.yoln.ZDev.so" in the application's extension folder.

#include <memory>

#include "platform/host/Extension.h"

// Hidden, so that each extension's entry point reaches its own definition (see ModuleExport.h).
[[gnu::visibility("hidden")]] std::unique_ptr<platform::Extension> createExtension(
    platform::ExtensionHost& host);

extern "C" {

[[gnu::visibility("default")]] int vemo_extension_abi() {
    return platform::kExtensionAbi;
}

[[gnu::visibility("default")]] void vemo_extension_create(
    platform::ExtensionHost& host, std::unique_ptr<platform::Extension>& extension) {
    extension = createExtension(host);
}

}  // extern "C"
