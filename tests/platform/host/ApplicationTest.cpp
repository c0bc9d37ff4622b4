/*
 * Checks how Application handles state shared by the whole process: the event loop's exit code,
 * the host system's description and SDL's screen saver. The tests work on the real singletons, so
 * they reset the loop and switch keep-awake off again when done. The last one also needs SDL video
 * to be down when it starts.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <regex>

#include "platform/core/EventLoop.h"
#include "platform/host/Application.h"
#include "platform/testing/LogCapture.h"

namespace platform {
namespace {

TEST(ApplicationQuit, RunReturnsTheExitCode) {
    auto& loop = EventLoop::get();
    loop.useRealClock();
    loop.reset();
    // Posted rather than called, so that quit happens while run() is working through its tasks.
    loop.post([] { Application::quit(7); });
    EXPECT_EQ(loop.run(), 7);
    loop.reset();
    EXPECT_FALSE(loop.quitRequested());
}

TEST(ApplicationHost, OsTextIsSystemVersionAndMachine) {
    utsname host{};
    ASSERT_EQ(uname(&host), 0);
    const std::string text = Application::osText();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\S+ [0-9]+(\.[0-9]+)* \S+)"))) << text;
    // rfind from position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(text.rfind(std::string(host.sysname) + " ", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(std::string(" ") + host.machine)) << text;
    EXPECT_EQ(Application::playerKind(), "Desktop");
}

TEST(ApplicationKeepAwake, RememberedUntilVideoIsUpThenApplied) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    {
        testing::LogCapture log;
        Application::keepAwake(true);
        EXPECT_TRUE(Application::keepingAwake());
        EXPECT_TRUE(log.contains("[Application] keep awake on"));
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL turns the screen saver off by default when video starts. Without this line the next
    // check would pass even if applyKeepAwake did nothing.
    SDL_EnableScreenSaver();
    Application::applyKeepAwake();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    Application::keepAwake(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    Application::keepAwake(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Application::keepAwake(false);
}

}  // namespace
}  // namespace platform
