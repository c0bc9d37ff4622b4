/*
 * Calls functions of the ZDev extension by name and checks the two ways a call can fail. Wrong
 * argument types or an unknown name throw Error straight out of callFunction, while a well-formed
 * call that cannot be served comes back later as an "Other" report. Such reports are posted to the
 * loop, so a test runs deliver() before it reads reports(), and that list keeps growing for the
 * length of the test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ZDevFixture.h"
#include "platform/core/Error.h"
#include "platform/net/Browser.h"

namespace platform::testing {
namespace {

using FunctionsTest = ZDevFixture;

TEST_F(FunctionsTest, RecordingAndCameraAreReportedUnavailable) {
    for (const char* function : {"Star_Video_Record_HD", "Star_Video_Record", "Star_CameraHD"}) {
        SCOPED_TRACE(function);
        // The list is not cleared between functions, so the new report is found by the old count:
        // index 0 for the first function, then 1, then 2.
        const std::size_t before = reports().size();
        zdev().callFunction(function, {"/docs/VEMO/video.mp4", 60});
        deliver();
        ASSERT_EQ(reports().size(), before + 1);
        EXPECT_EQ(reports()[before], (Report{"Other", std::string(function) + ": not available on this device"}));
    }
}

TEST_F(FunctionsTest, VideoPlayHandsTheUrlToTheDesktopPlayer) {
    const auto record = documents_.file("opened");
    // The opener writes the URL it was given (its last argument) to the record file.
    Browser::setOpenerCommand({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0.part\" && mv \"$0.part\" \"$0\"",
                               record.string()});
    zdev().callFunction("Star_Video_Play", {"http://example.org/lesson 1.mp4"});
    ASSERT_TRUE(loop().runUntil([&] { return std::filesystem::exists(record); }, 20'000));
    std::ifstream in(record);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "http://example.org/lesson 1.mp4");
    // Success is silent, but a wrongly posted report would show only after delivery.
    deliver();
    EXPECT_TRUE(reports().empty());
}

TEST_F(FunctionsTest, VideoPlayWithoutAPlayerReportsOther) {
    // Nothing creates this path in the fresh documents directory, so starting the player fails.
    Browser::setOpenerCommand({documents_.file("no-such-player").string()});
    zdev().callFunction("Star_Video_Play", {"file:///docs/a.mp4"});
    zdev().callFunction("Star_Video_Play", {""});
    deliver();
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[0], (Report{"Other", "Star_Video_Play: no video player could be started for file:///docs/a.mp4"}));
    EXPECT_EQ(reports()[1], (Report{"Other", "Star_Video_Play: no video URL given"}));
}

TEST_F(FunctionsTest, VibrationIsLogged) {
    zdev().callFunction("Star_Vibrator", {300});
    EXPECT_TRUE(log().contains("[vibrate] 300 ms"));
}

TEST_F(FunctionsTest, WrongArgumentsRaiseErrorNamingTheFunction) {
    struct Case {
        const char* function;
        ExtensionArguments args;
        const char* message;
    };
    // The cases cover too few, too many and swapped arguments. The message gives the expected
    // types first and then the given ones, so {15, "/p"} ends in "(integer, string)".
    const Case cases[] = {
        {"Star_Show_Toast", {"hi"}, "Star_Show_Toast takes (string, integer), was given (string)"},
        {"Star_Show_Toast", {1, "hi"}, "Star_Show_Toast takes (string, integer), was given (integer, string)"},
        {"Star_Vibrator", {"100"}, "Star_Vibrator takes (integer), was given (string)"},
        {"Star_CheckPermission", {}, "Star_CheckPermission takes (string), was given ()"},
        {"Star_Request_Permission", {"Go", "Go"}, "Star_Request_Permission takes (string), was given (string, string)"},
        {"Star_ScreenShotStar", {1}, "Star_ScreenShotStar takes (), was given (integer)"},
        {"Star_PushNotification", {""}, "Star_PushNotification takes (), was given (string)"},
        {"Star_Video_Record", {"/p"}, "Star_Video_Record takes (string, integer), was given (string)"},
        {"Star_CameraHD", {15, "/p"}, "Star_CameraHD takes (string, integer), was given (integer, string)"},
        {"Star_Video_Play", {7}, "Star_Video_Play takes (string), was given (integer)"},
    };
    for (const Case& c : cases) {
        try {
            zdev().callFunction(c.function, c.args);
            ADD_FAILURE() << c.function << " accepted wrong arguments";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A refused call must leave no trace, neither a report nor a toast.
    deliver();
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(log().contains("[toast]"));
}

TEST_F(FunctionsTest, UnknownFunctionRaisesError) {
    // Names match by exact case, so the lower-case form of Star_Show_Toast is unknown.
    for (const char* name : {"Star_Unknown", "star_show_toast", ""}) {
        try {
            zdev().callFunction(name, {});
            ADD_FAILURE() << "\"" << name << "\" was accepted";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "com.yoln.ZDev has no function \"" + std::string(name) + "\"");
        }
    }
}

}  // namespace
}  // namespace platform::testing
