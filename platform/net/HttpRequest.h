#pragma once

#include <cstdint>
#include <string>

#include "platform/net/NameValue.h"

namespace platform {

// What an HTTP GET asks for: an http or https URL and optional request headers.
struct HttpRequest {
    std::string url;
    NameValueList headers;
    // A body growing past this many bytes fails the transfer; 0 accepts any size.
    std::uint64_t maxBodyBytes = 0;
};

}  // namespace platform
