#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where a broker listens: "mqtt://host:port" (plain), "mqtts://host:port" (TLS) or a bare
// "host[:port]", which is plain. The port defaults to 1883, or 8883 with TLS.
struct MqttAddress {
    std::string host;
    int port = 1883;
    bool tls = false;

    // Nothing for an unknown scheme, an empty host or a port outside 1..65535.
    static std::optional<MqttAddress> parse(std::string_view text);
    std::string toString() const;
};

}  // namespace platform
