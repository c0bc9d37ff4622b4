#include "platform/net/HttpResponse.h"

namespace platform {

std::string HttpResponse::text() const {
    std::string result(body.begin(), body.end());
    // Text files saved by Windows editors often start with a BOM that no parser wants.
    if (result.starts_with("\xEF\xBB\xBF")) result.erase(0, 3);
    return result;
}

}  // namespace platform
