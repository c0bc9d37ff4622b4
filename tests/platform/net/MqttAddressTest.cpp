/*
 * Feeds a table of address texts to the parser and compares host, port and TLS flag for the
 * accepted ones, then checks that a parsed address prints back as it was written.
 */
#include <gtest/gtest.h>

#include "platform/net/MqttAddress.h"

namespace {

struct AddressCase {
    const char* text;
    bool valid;
    const char* host;
    int port;
    bool tls;
};

TEST(MqttAddressTest, ParsesSchemesPortsAndRefusesTheRest) {
    // A row without a port takes the default of its scheme, 8883 for mqtts and 1883 otherwise.
    // Ports 0 and 65536 sit just outside the accepted range. Refused rows carry fillers after the
    // flag, which the loop skips.
    const AddressCase cases[] = {
        {"mqtt://broker.school:1884", true, "broker.school", 1884, false},
        {"mqtts://broker.school", true, "broker.school", 8883, true},
        {"mqtts://10.0.0.2:9000/", true, "10.0.0.2", 9000, true},
        {"broker", true, "broker", 1883, false},
        {"127.0.0.1:1", true, "127.0.0.1", 1, false},
        {"http://broker:1883", false, "", 0, false},
        {"mqtt://", false, "", 0, false},
        {"mqtt://broker:0", false, "", 0, false},
        {"mqtt://broker:65536", false, "", 0, false},
        {"mqtt://broker:12ab", false, "", 0, false},
        {"mqtt://user@broker", false, "", 0, false},
        {"", false, "", 0, false},
    };
    for (const auto& c : cases) {
        const auto address = platform::MqttAddress::parse(c.text);
        ASSERT_EQ(address.has_value(), c.valid) << c.text;
        if (!address) continue;
        EXPECT_EQ(address->host, c.host) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
        EXPECT_EQ(address->tls, c.tls) << c.text;
    }
    EXPECT_EQ(platform::MqttAddress::parse("mqtts://b:1")->toString(), "mqtts://b:1");
}

}  // namespace
