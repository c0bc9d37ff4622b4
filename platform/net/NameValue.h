#pragma once

#include <string>
#include <vector>

namespace platform {

// One named text value: a request header or a query variable. Lists keep their order,
// because servers and people reading logs expect to see them as the caller wrote them.
struct NameValue {
    std::string name;
    std::string value;
};

using NameValueList = std::vector<NameValue>;

}  // namespace platform
