#include "platform/testing/ProcessListeners.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/LoopbackListener.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"

namespace {

using platform::testing::ChildProcess;
using platform::testing::ListenOutcome;
using platform::testing::LoopbackListener;
using platform::testing::waitUntilListening;

// Settings for a mosquitto on 127.0.0.1:port only, the way the broker harness starts it.
std::string settingsFor(int port, const platform::testing::TempDir& folder) {
    const auto settings = folder.file("mosquitto-" + std::to_string(port) + ".conf");
    platform::testing::writeFile(settings, "listener " + std::to_string(port) + " 127.0.0.1\nallow_anonymous true\n");
    return settings.string();
}

ChildProcess mosquittoOn(int port, const platform::testing::TempDir& folder) {
    return ChildProcess({"/usr/sbin/mosquitto", "-c", settingsFor(port, folder)});
}

// A server counts as up only on its own listener: one that another program holds on its
// port is not taken for it, and a server that cannot bind is seen to end.
TEST(ProcessListenersTest, OnlyTheChildsOwnListenerCounts) {
    const LoopbackListener other;
    EXPECT_TRUE(platform::testing::listensOn(::getpid(), other.port()));

    ChildProcess idle({"/bin/sleep", "30"});
    EXPECT_FALSE(platform::testing::listensOn(idle.pid(), other.port()));
    EXPECT_EQ(waitUntilListening(idle, other.port(), std::chrono::milliseconds(200)), ListenOutcome::TimedOut);

    const platform::testing::TempDir folder;
    ChildProcess refused = mosquittoOn(other.port(), folder);
    EXPECT_EQ(waitUntilListening(refused, other.port()), ListenOutcome::Ended) << refused.errors();

    const int port = platform::testing::freeLoopbackPort();
    ChildProcess server = mosquittoOn(port, folder);
    EXPECT_EQ(waitUntilListening(server, port), ListenOutcome::Listening) << server.errors();
}

// Waits until nothing listens on the port any more.
bool released(int port) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::testing::waitUntilListening(port, std::chrono::milliseconds(0)))
        if (std::chrono::steady_clock::now() > until) return false;
    return true;
}

// A server that a script starts is found as the script's, and a signal to a child that
// leads its own group ends the server too.
TEST(ProcessListenersTest, AServerStartedByAScriptIsFoundAndEndsWithIt) {
    const int port = platform::testing::freeLoopbackPort();
    const platform::testing::TempDir folder;
    const std::string mosquittoSettings = settingsFor(port, folder);
    ChildProcess::Options options;
    options.ownProcessGroup = true;
    ChildProcess script({"/bin/sh", "-c", "/bin/sleep 60 & /usr/sbin/mosquitto -c " + mosquittoSettings + " & wait"}, options);
    ASSERT_EQ(waitUntilListening(script, port), ListenOutcome::Listening) << script.errors();
    script.signal(SIGKILL);
    script.waitForExit();
    EXPECT_TRUE(released(port));
}

}  // namespace
