/*
 * Opens a shared object from a file or from bytes and asks it for its root object. Both ways end
 * in startModule(), which checks the ABI number before it calls the entry that passes C++ objects
 * across the boundary.
 */
#include "platform/host/ModuleLoader.h"

#include <filesystem>

#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/host/ModuleAbi.h"
#include "platform/host/SharedObject.h"

namespace platform {
namespace {

using AbiEntry = int (*)();
using RootEntry = void (*)(std::shared_ptr<Object>&);

template <class Entry>
Entry entryPoint(const SharedObject& image, const char* symbol, const std::string& name) {
    auto* address = image.symbol(symbol);
    if (!address) throw Error("module " + name + " has no entry point " + symbol);
    return reinterpret_cast<Entry>(address);
}

std::shared_ptr<Object> startModule(const SharedObject& image, const std::string& name) {
    // This entry takes nothing and returns an int, so it can be called before the two sides are
    // known to agree on Object.
    int abi = entryPoint<AbiEntry>(image, kModuleAbiSymbol, name)();
    if (abi != kModuleAbi)
        throw Error("module " + name + " was built for module ABI " + std::to_string(abi) +
                    ", this runtime loads ABI " + std::to_string(kModuleAbi));
    auto createRoot = entryPoint<RootEntry>(image, kModuleRootSymbol, name);
    std::shared_ptr<Object> root;
    try {
        createRoot(root);
    } catch (const std::exception& e) {
        throw Error("module " + name + " failed to start: " + e.what());
    }
    // A module may return null without throwing; refusing it here means callers get a non-null
    // root.
    if (!root) throw Error("module " + name + " made no root object");
    return root;
}

}  // namespace

std::string ModuleLoader::fileFor(const std::string& path) {
    // Any extension counts: "mods/Upgrade" becomes "mods/Upgrade.so", but "Tool.v2" stays as it
    // is.
    return std::filesystem::path(path).has_extension() ? path : path + ".so";
}

std::shared_ptr<Object> ModuleLoader::loadFile(const std::string& path) {
    std::string file = fileFor(path);
    return startModule(SharedObject::openFile(file, "module"), file);
}

std::shared_ptr<Object> ModuleLoader::loadBytes(const Bytes& bytes, const std::string& nameHint) {
    return startModule(SharedObject::openBytes(bytes, nameHint, "module"), nameHint);
}

}  // namespace platform
