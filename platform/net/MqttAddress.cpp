/*
 * Converts broker addresses between text and fields, peeling the scheme off the front, then one
 * trailing slash and the port off the end, until only the host remains.
 */
#include "platform/net/MqttAddress.h"

#include <charconv>

namespace platform {

std::optional<MqttAddress> MqttAddress::parse(std::string_view text) {
    MqttAddress address;
    if (const auto scheme = text.find("://"); scheme != std::string_view::npos) {
        const auto name = text.substr(0, scheme);
        if (name == "mqtts") {
            address.tls = true;
            address.port = 8883;
        } else if (name != "mqtt") {
            return std::nullopt;
        }
        text.remove_prefix(scheme + 3);
    }
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        const auto digits = text.substr(colon + 1);
        int port = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The end check rejects trailing characters as in "1883x"; an empty port, as in "broker:",
        // fails in from_chars.
        if (error != std::errc{} || end != digits.data() + digits.size() || port < 1 || port > 65535) {
            return std::nullopt;
        }
        address.port = port;
        text = text.substr(0, colon);
    }
    if (text.empty() || text.find_first_of("/@ ") != std::string_view::npos) return std::nullopt;
    address.host = std::string(text);
    return address;
}

std::string MqttAddress::toString() const {
    return std::string(tls ? "mqtts://" : "mqtt://") + host + ":" + std::to_string(port);
}

}  // namespace platform
