#pragma once

#include <string>

#include "platform/core/Value.h"

namespace platform {

// Inside the runtime only (used by ModuleLoader and NativeExtension): not part of its API.
// A shared object mapped into the process for good: modules and extensions are never
// unloaded, since objects and threads they created may outlive any handle to them. Loaded
// with RTLD_LOCAL, so one object's symbols never take the place of another's.
class SharedObject {
public:
    // Throws Error when the file is missing, damaged or does not link; the message begins
    // with the kind ("module", "extension") and the name.
    static SharedObject openFile(const std::string& path, const std::string& kind);
    // Loads bytes through an in-memory file; nameHint names it in /proc/self/maps and errors.
    // Bytes identical to an image loaded before give that image again: a module opened
    // many times is mapped, and holds a descriptor, once.
    static SharedObject openBytes(const Bytes& bytes, const std::string& nameHint,
                                  const std::string& kind);

    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;

private:
    explicit SharedObject(void* handle) : handle_(handle) {}
    static SharedObject open(const std::string& loaderPath, const std::string& failure);

    void* handle_;  // never closed (see above)
};

}  // namespace platform
