#pragma once

#include <string>

namespace platform {

// What the runtime offers a native extension: the way back to the application.
class ExtensionHost {
public:
    virtual ~ExtensionHost() = default;

    // Sends a status report. Callable from any thread, at any time while the extension
    // exists; the report is delivered later on the event loop as a StatusReport on the
    // extension's context, unless the context has been disposed by then.
    virtual void reportStatus(const std::string& code, const std::string& level) = 0;
};

}  // namespace platform
