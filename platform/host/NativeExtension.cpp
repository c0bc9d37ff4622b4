/*
 * Finds a native extension by identifier, makes it and passes calls on to it. create() checks the
 * identifier, then findFactory() takes a registered built-in or else loads "<id>.so" from the
 * extension folder and wraps its entry point as a factory. start() runs that factory with a relay
 * through which the extension reports back. Folder and built-ins live in one process-wide Settings
 * object without a lock. Failures while creating end as a log line and null, while errors thrown
 * by a called function reach the caller.
 */
#include "platform/host/NativeExtension.h"

#include <map>
#include <system_error>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/host/SharedObject.h"
#include "platform/host/StatusRelay.h"

namespace platform {
namespace {

using AbiEntry = int (*)();
using CreateEntry = void (*)(ExtensionHost&, std::unique_ptr<Extension>&);

struct Settings {
    std::filesystem::path folder;
    std::map<std::string, NativeExtension::Factory, std::less<>> builtIns;
};

std::filesystem::path besideExecutable() {
    std::error_code error;
    // The link names the running program's file, so the folder does not depend on the working
    // directory; if it cannot be read, the fallback is relative to that directory.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("extensions") : executable.parent_path() / "extensions";
}

Settings& settings() {
    // Made on first use, so built-ins can be registered even while static objects are still being
    // initialised.
    static Settings instance{besideExecutable(), {}};
    return instance;
}

// An identifier names a file in the extension folder: nothing that could leave it.
bool validIdentifier(const std::string& id) {
    // Dots inside are allowed, so "a.b" passes, while ".." and the empty string fail here and
    // "a/b" fails in the loop on its slash.
    if (id.empty() || id.front() == '.') return false;
    for (char c : id) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

NativeExtension::Factory factoryFromFile(const std::string& id, const std::filesystem::path& file) {
    const std::string name = "extension " + id;
    auto image = SharedObject::openFile(file.string(), "extension");
    auto abi = reinterpret_cast<AbiEntry>(image.symbol(kExtensionAbiSymbol));
    auto create = reinterpret_cast<CreateEntry>(image.symbol(kExtensionCreateSymbol));
    if (!abi || !create) throw Error(name + " has no entry point " +
                                     (abi ? kExtensionCreateSymbol : kExtensionAbiSymbol));
    // Checked before create is ever called, since a file built for another ABI may disagree about
    // the types passed to it.
    if (int built = abi(); built != kExtensionAbi)
        throw Error(name + " was built for extension ABI " + std::to_string(built) +
                    ", this runtime loads ABI " + std::to_string(kExtensionAbi));
    return [create](ExtensionHost& host) {
        std::unique_ptr<Extension> extension;
        create(host, extension);
        return extension;
    };
}

}  // namespace

void NativeExtension::setExtensionFolder(std::filesystem::path folder) {
    settings().folder = std::move(folder);
}

std::filesystem::path NativeExtension::extensionFolder() {
    return settings().folder;
}

void NativeExtension::registerBuiltIn(const std::string& id, Factory factory) {
    settings().builtIns[id] = std::move(factory);
}

void NativeExtension::unregisterBuiltIn(const std::string& id) {
    settings().builtIns.erase(id);
}

NativeExtension::Factory NativeExtension::findFactory(const std::string& id) {
    if (auto found = settings().builtIns.find(id); found != settings().builtIns.end())
        return found->second;
    auto file = extensionFolder() / (id + ".so");
    if (!std::filesystem::exists(file)) {
        trace("[NativeExtension] no extension " + id + " (" + file.string() + " not found)");
        return nullptr;
    }
    return factoryFromFile(id, file);
}

std::shared_ptr<NativeExtension> NativeExtension::create(const std::string& id) {
    if (!validIdentifier(id)) {
        trace("[NativeExtension] invalid extension identifier \"" + id + "\"");
        return nullptr;
    }
    try {
        auto factory = findFactory(id);
        if (!factory) return nullptr;
        auto context = std::make_shared<NativeExtension>(Token{}, id);
        // start() calls shared_from_this(), which needs an owning shared_ptr, so it runs after
        // make_shared and not in the constructor.
        return context->start(factory) ? context : nullptr;
    } catch (const std::exception& e) {
        trace("[NativeExtension] extension " + id + " not loaded: " + e.what());
        return nullptr;
    }
}

NativeExtension::NativeExtension(Token, std::string id) : id_(std::move(id)) {}

bool NativeExtension::start(const Factory& factory) {
    relay_ = std::make_shared<StatusRelay>(std::static_pointer_cast<NativeExtension>(shared_from_this()));
    extension_ = factory(*relay_);
    if (!extension_) {
        trace("[NativeExtension] extension " + id_ + " not loaded: it made no extension object");
        // dispose() returns early when there is no extension_, so the relay has to be closed here.
        relay_->close();
        return false;
    }
    return true;
}

NativeExtension::~NativeExtension() {
    dispose();
}

Value NativeExtension::callFunction(std::string_view function, const ExtensionArguments& args) {
    if (!extension_) {
        trace("[NativeExtension] " + id_ + ": call of " + std::string(function) + " after dispose");
        return {};
    }
    return extension_->call(function, args);
}

void NativeExtension::dispose() {
    // Makes a repeated dispose do nothing, such as the destructor's after an explicit one.
    if (!extension_) return;
    // Closed first: reports the extension sends while it shuts down are dropped too.
    relay_->close();
    extension_.reset();
}

}  // namespace platform
