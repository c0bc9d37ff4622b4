#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/EventLoop.h"
#include "platform/net/MqttClient.h"
#include "platform/testing/LoopbackListener.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/MosquittoBroker.h"
#include "platform/testing/TempDir.h"

namespace {

using MqttClientTest = platform::testing::ManualClockTest;

platform::MqttClientOptions optionsFor(int port, const std::string& clientId) {
    platform::MqttClientOptions options;
    options.addresses = {*platform::MqttAddress::parse("127.0.0.1:" + std::to_string(port))};
    options.clientId = clientId;
    return options;
}

// A peer that takes the connection but never answers the login counts as a failed
// attempt once the keep-alive time has passed, and the client still goes away at once.
TEST_F(MqttClientTest, SilentPeerIsReportedAsNoAnswer) {
    const platform::testing::LoopbackListener silent;
    auto options = optionsFor(silent.port(), "silent-test");
    options.keepAliveSeconds = 5;
    std::string reason;
    {
        platform::MqttClient client(options);
        client.onDisconnected([&](const platform::MqttLoss& loss) { reason = loss.reason; });
        client.start();
        ASSERT_TRUE(loop().runUntil([&] { return !reason.empty(); }, 15000));
    }
    EXPECT_EQ(reason, "no answer");
}

// Nothing listens: every attempt fails and is reported once, and only the first is logged.
TEST_F(MqttClientTest, RefusedConnectionIsReportedAndLoggedOnce) {
    const platform::testing::LoopbackListener refusing(platform::testing::LoopbackListener::Mode::Refusing);
    int failures = 0;
    platform::MqttClient client(optionsFor(refusing.port(), "refused-test"));
    client.onDisconnected([&](const platform::MqttLoss& loss) {
        ++failures;
        EXPECT_FALSE(loss.loginRefused);
    });
    client.start();
    ASSERT_TRUE(loop().runUntil([&] { return failures >= 2; }, 15000));  // the second after a wait
    EXPECT_FALSE(client.connected());
    int logged = 0;
    for (const auto& line : log().lines()) logged += line.find("not reached") != std::string::npos;
    EXPECT_EQ(logged, 1);
}

class MqttBrokerTest : public MqttClientTest {
protected:
    platform::MqttClientOptions options(const std::string& clientId, const std::string& password = "pw") const {
        auto options = optionsFor(broker_.port(), clientId);
        options.username = "user";
        options.password = password;
        return options;
    }
    bool waitFor(const std::function<bool()>& done) const { return loop().runUntil(done, 15000); }

    platform::testing::TempDir folder_;
    std::filesystem::path acl_ = [this] {
        const auto path = folder_.file("acl");
        std::ofstream(path) << "pattern readwrite #\n";
        return path;
    }();
    platform::testing::MosquittoBroker broker_{{{"user", "pw"}}, acl_};
};

// What a finishing client published is delivered before it goes, and its goodbye keeps the
// broker from publishing its will; one that vanishes gets its will published. Messages that
// were retained arrive marked so.
TEST_F(MqttBrokerTest, FinishingDeliversTheLastMessagesAndSaysGoodbye) {
    std::vector<platform::MqttMessage> heard;
    platform::MqttClient listener(options("listener"));
    listener.onConnected([&] { listener.subscribe("room/#", 1); });
    listener.onMessage([&](const platform::MqttMessage& message) { heard.push_back(message); });
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.connected(); }));

    auto withWill = options("leaving");
    withWill.will = platform::MqttWill{"room/presence", {'g', 'o', 'n', 'e'}, true};
    {
        platform::MqttClient leaving(withWill);
        leaving.start();
        ASSERT_TRUE(waitFor([&] { return leaving.connected(); }));
        for (int i = 0; i < 200; ++i) leaving.publish("room/blob", {std::uint8_t(i)}, 1, false);
        leaving.publish("room/state", {'s'}, 1, true);
        leaving.finish(std::chrono::seconds(5));
    }
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 201; }));
    loop().runUntil([] { return false; }, 300);  // a will would come now
    EXPECT_EQ(heard.size(), 201u);
    EXPECT_FALSE(heard.back().retained) << "published to a subscriber that was there";

    std::vector<platform::MqttMessage> late;
    platform::MqttClient latecomer(options("latecomer"));
    latecomer.onConnected([&] { latecomer.subscribe("room/state", 1); });
    latecomer.onMessage([&](const platform::MqttMessage& message) { late.push_back(message); });
    latecomer.start();
    ASSERT_TRUE(waitFor([&] { return !late.empty(); }));
    EXPECT_TRUE(late.front().retained);
}

// A lesson's worth of messages neither blocks the publisher nor gets lost (in rounds that
// stay within the broker's queue for a subscriber).
TEST_F(MqttBrokerTest, ALongLessonOfMessagesNeverBlocks) {
    std::size_t heard = 0;
    platform::MqttClient listener(options("listener"));
    listener.onConnected([&] { listener.subscribe("room/blob", 1); });
    listener.onMessage([&](const platform::MqttMessage&) { ++heard; });
    listener.start();
    platform::MqttClient teacher(options("teacher"));
    teacher.start();
    ASSERT_TRUE(waitFor([&] { return listener.connected() && teacher.connected(); }));
    loop().runUntil([] { return false; }, 200);  // the subscription taken
    constexpr std::size_t rounds = 40, perRound = 500;
    for (std::size_t sent = perRound; sent <= rounds * perRound; sent += perRound) {
        for (std::size_t i = 0; i < perRound; ++i) ASSERT_TRUE(teacher.publish("room/blob", {std::uint8_t(i)}, 1, false));
        ASSERT_TRUE(waitFor([&] { return heard == sent; })) << heard << " of " << sent;
    }
}

// A wrong password is reported as a refused login, not as a broker out of reach; oversized
// messages are dropped on arrival, with a log line.
TEST_F(MqttBrokerTest, RefusedLoginsAndOversizedMessagesAreToldApart) {
    std::vector<platform::MqttLoss> losses;
    platform::MqttClient wrong(options("wrong", "not-the-pw"));
    wrong.onDisconnected([&](const platform::MqttLoss& loss) { losses.push_back(loss); });
    wrong.start();
    ASSERT_TRUE(waitFor([&] { return !losses.empty(); }));
    loop().runUntil([] { return false; }, 200);
    for (const auto& loss : losses) EXPECT_TRUE(loss.loginRefused) << loss.reason;

    auto small = options("small");
    small.maxIncomingBytes = 100;
    std::vector<std::size_t> sizes;
    platform::MqttClient listener(small);
    listener.onConnected([&] { listener.subscribe("room/#", 1); });
    listener.onMessage([&](const platform::MqttMessage& message) { sizes.push_back(message.payload.size()); });
    listener.start();
    platform::MqttClient sender(options("sender"));
    sender.start();
    ASSERT_TRUE(waitFor([&] { return listener.connected() && sender.connected(); }));
    loop().runUntil([] { return false; }, 200);
    sender.publish("room/a", platform::Bytes(101, 0), 1, false);
    sender.publish("room/a", platform::Bytes(100, 0), 1, false);
    ASSERT_TRUE(waitFor([&] { return !sizes.empty(); }));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100}));
    EXPECT_TRUE(log().contains("1 message(s) over 100 bytes dropped, the last on room/a (101 bytes)"));
}

}  // namespace
