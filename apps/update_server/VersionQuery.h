#pragma once

#include <map>
#include <string>

namespace update_server {

class VersionStore;

struct QueryAnswer {
    int httpStatus = 200;
    std::string json;
};

// Answers the update query "…/vado/?v=R[&debug=1]&appid=A": code 0 and every published
// version newer than R, newest first, as {"code":0,"data":[{"ver":27,"list":["…"]},…]}.
// Test versions are offered only when debug is set (to anything but "" or "0"). An empty
// or absent appid has nothing to update; a v or appid that cannot be read is answered
// with HTTP 400 and code -1, which a client takes as a failed query.
class VersionQuery {
public:
    using Parameters = std::multimap<std::string, std::string>;  // decoded query variables

    static QueryAnswer answer(const VersionStore& store, const Parameters& parameters);
};

}  // namespace update_server
