#pragma once

#include <string>

#include "platform/net/NameValue.h"

namespace platform {

// What an HTTP GET asks for: an http or https URL and optional request headers.
struct HttpRequest {
    std::string url;
    NameValueList headers;
};

}  // namespace platform
