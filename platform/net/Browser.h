#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/net/NameValue.h"

namespace platform {

// Hands a URL to the desktop's browser by starting an opener program (xdg-open) with an
// argument vector; there is no shell in between. Use from the event loop thread.
class Browser {
public:
    // Opens the URL with the variables percent-encoded as its query. A desktop browser
    // cannot be given request headers, so they are written to the log instead. False when
    // the opener could not be started (the reason is logged); the opener's own failure
    // (no browser installed) is logged when it exits.
    static bool open(std::string_view url, const NameValueList& variables = {},
                     const NameValueList& headers = {});

    // The opener's program and leading arguments; the URL is added as the last argument.
    // The default is {"xdg-open"}.
    static void setOpenerCommand(std::vector<std::string> command);
    static std::vector<std::string> openerCommand();
};

}  // namespace platform
