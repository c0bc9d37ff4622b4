#pragma once

#include <string>

namespace platform {
class Directory;
}

namespace extensions::zdev {

// The push-notification client id of a documents directory: 32 hexadecimal digits made
// once from random bytes and kept in ".device/push-client-id", so it stays the same for
// as long as the documents do.
class PushClientId {
public:
    static constexpr char kFile[] = ".device/push-client-id";

    // The stored id; a new one, stored, when there is none or the file holds something
    // else. When it cannot be stored the new id is still returned (and the failure logged).
    static std::string of(const platform::Directory& documents);

    static bool isValid(const std::string& id);
    static std::string makeNew();
};

}  // namespace extensions::zdev
