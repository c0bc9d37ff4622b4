#pragma once

#include <string>
#include <string_view>

#include "platform/net/NameValue.h"

namespace platform {

// Percent-encodes every byte except the unreserved ones (letters, digits, "-._~"), so the
// text can stand as a query name or value whatever it holds (spaces become %20).
std::string percentEncode(std::string_view text);

// The URL with the variables appended as its query ("?a=1&b=2", or "&..." after an
// existing query), before any "#fragment". No variables: the URL unchanged.
std::string withQuery(std::string_view url, const NameValueList& variables);

}  // namespace platform
