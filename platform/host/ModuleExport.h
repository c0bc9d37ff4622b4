#pragma once

// Include this header in exactly one source file of a module and define there the function
// that makes the module's root object:
//
//   #include "platform/host/ModuleExport.h"
//
//   std::shared_ptr<platform::Object> createModuleRoot() {
//       return std::make_shared<MyRoot>();
//   }
//
// The header defines the module's C entry points, which ModuleLoader looks up. Build the
// module with vemo_add_module() so that it links the shared runtime.

#include <memory>

#include "platform/core/Object.h"
#include "platform/host/ModuleAbi.h"

// Called once per load of the module. Hidden, so that the entry point below always reaches
// this module's own definition, even when another module that defines the same function
// has already been loaded into the process with its symbols visible to everyone.
[[gnu::visibility("hidden")]] std::shared_ptr<platform::Object> createModuleRoot();

extern "C" {

[[gnu::visibility("default")]] int vemo_module_abi() {
    return platform::kModuleAbi;
}

[[gnu::visibility("default")]] void vemo_module_create_root(std::shared_ptr<platform::Object>& root) {
    root = createModuleRoot();
}

}  // extern "C"
