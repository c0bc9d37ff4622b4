#pragma once

#include <string>

#include "platform/core/Value.h"

namespace platform {

// A finished GET: the final status (after redirects) and the whole body.
struct HttpResponse {
    int status = 0;
    Bytes body;

    // The body as UTF-8 text, without a leading byte order mark.
    std::string text() const;
};

}  // namespace platform
