#pragma once

#include <string>

namespace platform {

// Why a GET failed. status is the HTTP status when the server answered with 400 or above,
// and 0 when the transfer itself failed (no connection, dropped connection, bad certificate).
struct HttpFailure {
    std::string message;
    int status = 0;
};

}  // namespace platform
