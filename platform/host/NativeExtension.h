#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/NotificationSource.h"
#include "platform/host/Extension.h"

namespace platform {

class StatusRelay;

// A native extension at work: made by identifier ("com.yoln.ZDev"), it calls the extension's
// functions and sends its status reports as StatusReport ("status") on the event loop.
// Dispose (or destruction) disposes the extension; no report arrives after that.
class NativeExtension : public NotificationSource {
public:
    using Factory = std::function<std::unique_ptr<Extension>(ExtensionHost&)>;

    // Where "<id>.so" is looked up: the program sets it from its application directory.
    // Until then, "extensions" beside the executable.
    static void setExtensionFolder(std::filesystem::path folder);
    static std::filesystem::path extensionFolder();

    // An extension built into the program (or a test's fake): used for the identifier in
    // place of a file, until unregistered.
    static void registerBuiltIn(const std::string& id, Factory factory);
    static void unregisterBuiltIn(const std::string& id);

    // Null, with a log line saying why, when there is no such extension or it fails to load.
    static std::shared_ptr<NativeExtension> create(const std::string& id);

    ~NativeExtension() override;

    const std::string& id() const { return id_; }

    // Calls a function of the extension and returns its result; errors of the extension
    // (an unknown function) reach the caller. After dispose: null, and a log line.
    Value callFunction(std::string_view function, const ExtensionArguments& args = {});

    void dispose();
    bool disposed() const { return extension_ == nullptr; }

private:
    struct Token {};

public:
    NativeExtension(Token, std::string id);  // made by create() only

private:
    static Factory findFactory(const std::string& id);
    bool start(const Factory& factory);

    std::string id_;
    std::shared_ptr<StatusRelay> relay_;
    std::unique_ptr<Extension> extension_;
};

}  // namespace platform
