#include <gtest/gtest.h>

#include "platform/core/EventLoop.h"
#include "platform/net/MqttClient.h"
#include "platform/testing/LoopbackListener.h"
#include "platform/testing/ManualClockTest.h"

namespace {

using MqttClientTest = platform::testing::ManualClockTest;

// A peer that takes the connection but never answers the login counts as a failed
// attempt once the keep-alive time has passed, and the client still goes away at once.
TEST_F(MqttClientTest, SilentPeerIsReportedAsNoAnswer) {
    const platform::testing::LoopbackListener silent;
    platform::MqttClientOptions options;
    options.address = *platform::MqttAddress::parse("127.0.0.1:" + std::to_string(silent.port()));
    options.clientId = "silent-test";
    options.keepAliveSeconds = 5;
    std::string reason;
    {
        platform::MqttClient client(options);
        client.onDisconnected([&](const std::string& why) { reason = why; });
        client.start();
        ASSERT_TRUE(loop().runUntil([&] { return !reason.empty(); }, 15000));
    }
    EXPECT_EQ(reason, "no answer");
}

// Nothing listens: every attempt fails and is reported once, and only the first is logged.
TEST_F(MqttClientTest, RefusedConnectionIsReportedAndLoggedOnce) {
    const platform::testing::LoopbackListener refusing(platform::testing::LoopbackListener::Mode::Refusing);
    platform::MqttClientOptions options;
    options.address = *platform::MqttAddress::parse("127.0.0.1:" + std::to_string(refusing.port()));
    options.clientId = "refused-test";
    int failures = 0;
    platform::MqttClient client(options);
    client.onDisconnected([&](const std::string&) { ++failures; });
    client.start();
    ASSERT_TRUE(loop().runUntil([&] { return failures >= 2; }, 15000));  // the second after a wait
    EXPECT_FALSE(client.connected());
    int logged = 0;
    for (const auto& line : log().lines()) logged += line.find("not reached") != std::string::npos;
    EXPECT_EQ(logged, 1);
}

}  // namespace
