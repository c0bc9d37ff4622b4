#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"

namespace platform {
class HttpTransfer;
}

namespace launcher {

// Fetches the main module for a repair: "<base>/download/VEMO.so" and its signature
// "<base>/download/VEMO.so.sig", one after the other. Exactly one callback runs, on the
// loop; none after the object is gone.
class MainModuleDownload {
public:
    using Done = std::function<void(platform::Bytes module, std::string signature)>;
    using Failed = std::function<void(const std::string& why)>;

    static std::string moduleUrl(const std::string& base);

    MainModuleDownload(const std::string& base, Done done, Failed failed);
    ~MainModuleDownload();

private:
    void fetch(const std::string& url, std::function<void(platform::Bytes)> next);

    std::string url_;
    Done done_;
    Failed failed_;
    platform::Bytes module_;
    std::shared_ptr<platform::HttpTransfer> transfer_;
};

}  // namespace launcher
