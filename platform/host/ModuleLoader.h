#pragma once

#include <memory>
#include <string>

#include "platform/core/Value.h"

namespace platform {

class Object;

// Loads module files: shared objects that export the entry points of ModuleExport.h. Each
// load makes a new root object; the module's code is loaded once per process, so the same
// file or the same bytes loaded again share it, and it stays loaded for good.
// A module links the shared runtime, so it shares the event loop and registries.
// Every failure raises Error with a message that names the module.
class ModuleLoader {
public:
    // A module named without extension ("Upgrade") is the file "Upgrade.so".
    static std::string fileFor(const std::string& path);

    static std::shared_ptr<Object> loadFile(const std::string& path);
    // Loads a module from its bytes, as fetched or read whole; nameHint names it.
    static std::shared_ptr<Object> loadBytes(const Bytes& bytes, const std::string& nameHint);
};

}  // namespace platform
