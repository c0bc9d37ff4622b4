#include "platform/testing/BrokerAccount.h"

#include <openssl/rand.h>

#include "platform/core/Error.h"

namespace platform::testing {

BrokerAccount BrokerAccount::withNewPassword(std::string user) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[24];
    if (RAND_bytes(random, sizeof random) != 1) throw Error("no random bytes for a password");
    std::string password;
    for (unsigned char byte : random) password += letters[byte % (sizeof letters - 1)];
    return {std::move(user), std::move(password)};
}

}  // namespace platform::testing
