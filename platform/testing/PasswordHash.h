#pragma once

#include <string>
#include <string_view>

namespace platform::testing {

// The hashes the test brokers keep in their files, each with a new random salt, so that a
// password never reaches a broker's files or a command line in the clear.
// mosquitto's password file: "$7$101$<salt>$<PBKDF2-SHA512>", in base 64.
std::string mosquittoPasswordHash(std::string_view password);
// RabbitMQ's definitions (rabbit_password_hashing_sha256): base 64 of salt + SHA-256(salt + password).
std::string rabbitPasswordHash(std::string_view password);

}  // namespace platform::testing
