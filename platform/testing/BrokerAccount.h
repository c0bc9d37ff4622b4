#pragma once

#include <string>

namespace platform::testing {

// An account of a test broker. Brokers keep only a hash of the password in their files.
struct BrokerAccount {
    std::string user;
    std::string password;

    // An account whose password is made for this run, so that none is built in.
    static BrokerAccount withNewPassword(std::string user);
};

}  // namespace platform::testing
