/*
 * Checks ZInstance from both sides of the native boundary. Calls made on the singleton are
 * compared with the function names and arguments that a fake extension records, and reports sent
 * by the fake are followed back to listeners as ZEvent notifications. Those reports arrive on the
 * event loop, so a test has to run the loop before it looks at the results. The singleton is
 * shared by the whole process and is therefore released at the end of each test. The last test
 * runs without the fake, against a folder that has no extension.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "native_bridge/ZEvent.h"
#include "native_bridge/ZInstance.h"
#include "platform/core/Subscription.h"
#include "platform/host/NativeExtension.h"
#include "platform/testing/FakeExtension.h"
#include "platform/testing/ManualClockTest.h"

namespace {

using native_bridge::ZEvent;
using native_bridge::ZInstance;
using platform::ExtensionArguments;
using platform::testing::FakeExtension;

class ZInstanceTest : public platform::testing::ManualClockTest {
protected:
    // Runs before the fixture's members are destroyed, so the singleton is released while fake_
    // still exists. Without the release the next test would get this test's instance, bound to a
    // fake that is gone.
    void TearDown() override {
        ZInstance::releaseInstance();
        ManualClockTest::TearDown();
    }

    // Collects the payloads of one notification type.
    platform::Subscription record(const std::shared_ptr<ZInstance>& z, const std::string& type,
                                  std::vector<std::string>& into) {
        // The listener writes through a reference, so the vector has to outlive the subscription.
        // The tests declare their vectors first, and locals are destroyed in reverse order.
        const auto id = z->addEventListener(type, [&into](platform::Event& e) {
            // The cast is unchecked, so this helper may be used just for types that are sent as
            // ZEvent.
            into.push_back(static_cast<ZEvent&>(e).data());
        });
        // The caller must keep the returned Subscription, because its destruction removes the
        // listener and ends the recording.
        return platform::Subscription(z, id);
    }

    // Waits for the reports sent so far to arrive on the loop.
    void deliver() { loop().runUntil([] { return false; }, 50); }

    // Constructed with the fixture, so it is in place before a test body first asks for the
    // instance.
    FakeExtension fake_{ZInstance::kExtensionId};
};

TEST_F(ZInstanceTest, OneInstanceWithOneContext) {
    const auto first = ZInstance::getInstance();
    EXPECT_EQ(first, ZInstance::getInstance());
    EXPECT_TRUE(first->hasContext());
    // Constructing an object directly is allowed, but while the singleton holds the context the
    // new object stays without one, and the fake still counts a single context.
    const ZInstance second;  // made while the singleton exists
    EXPECT_FALSE(second.hasContext());
    EXPECT_EQ(fake_.contextsMade(), 1);
}

TEST_F(ZInstanceTest, OperationsCallTheNamedNativeFunctions) {
    const auto z = ZInstance::getInstance();
    z->startVideoRecordHD("a.mp4", 30);
    z->startVideoRecord("b.mp4", 60);
    z->startVideoPlay("http://v");
    z->showToast("hello");
    z->requestPermission();
    z->vibrate(5);
    z->checkPermission();
    z->cameraHD("c.jpg", 15);
    z->screenShot();
    z->startGeTuiService();

    // The whole list is compared, so order, number of calls, exact names and argument types
    // matter. Some operations add arguments the caller did not give: showToast("hello") arrives
    // with a trailing 0, and requestPermission() arrives with "Go".
    const std::vector<platform::testing::FakeExtension::Call> expected = {
        {"Star_Video_Record_HD", {std::string("a.mp4"), 30}},
        {"Star_Video_Record", {std::string("b.mp4"), 60}},
        {"Star_Video_Play", {std::string("http://v")}},
        {"Star_Show_Toast", {std::string("hello"), 0}},
        {"Star_Request_Permission", {std::string("Go")}},
        {"Star_Vibrator", {5}},
        {"Star_CheckPermission", {std::string()}},
        {"Star_CameraHD", {std::string("c.jpg"), 15}},
        {"Star_ScreenShotStar", {}},
        {"Star_PushNotification", {}},
    };
    EXPECT_EQ(fake_.calls(), expected);
}

TEST_F(ZInstanceTest, NamedMembersApplyTheDefaults) {
    const auto z = ZInstance::getInstance();
    // The names used here have no "Star_" prefix. A call by name must fill in the same defaults as
    // the typed method, so one argument to ShowToast still arrives as two.
    z->call("ShowToast", {"by name"});
    z->call("CheckPermission");
    // Stops the test here if a call is missing, since the next lines index into the list.
    ASSERT_EQ(fake_.calls().size(), 2u);
    EXPECT_EQ(fake_.calls()[0].args, (ExtensionArguments{std::string("by name"), 0}));
    EXPECT_EQ(fake_.calls()[1].args, (ExtensionArguments{std::string()}));
}

TEST_F(ZInstanceTest, ReportsBecomeNotificationsOfTheirType) {
    const auto z = ZInstance::getInstance();
    std::vector<std::string> permission, other, url, screenshot, client;
    auto s1 = record(z, ZEvent::RECEIVED_PERMISSION, permission);
    auto s2 = record(z, ZEvent::OTHER_EVENT, other);
    auto s3 = record(z, ZEvent::RECEIVED_VIDEO_RUL, url);
    auto s4 = record(z, ZEvent::RECEIVED_SCREENSHOT_URL, screenshot);
    auto s5 = record(z, ZEvent::RECEIVED_GETUI_CLIENTID, client);

    fake_.report("Received_Permission_Status", "granted");
    fake_.report("Received_Url", "/v/1.mp4");
    fake_.report("Received_ScreenShot_Url", "/s/1.png");
    fake_.report("Received_Getui_ClientId", "cid-7");
    fake_.report("Star_Video_Record", "not available");
    // Codes are matched with their case. This one differs from "Received_Url" by its capitals
    // alone, so it goes to OTHER_EVENT together with the unknown code before it and must not show
    // up in url.
    fake_.report("received_url", "wrong case");
    deliver();

    EXPECT_EQ(permission, std::vector<std::string>{"granted"});
    EXPECT_EQ(url, std::vector<std::string>{"/v/1.mp4"});
    EXPECT_EQ(screenshot, std::vector<std::string>{"/s/1.png"});
    EXPECT_EQ(client, std::vector<std::string>{"cid-7"});
    EXPECT_EQ(other, (std::vector<std::string>{"not available", "wrong case"}));
}

TEST_F(ZInstanceTest, ReportWithoutListenerIsNotKeptForLaterListeners) {
    const auto z = ZInstance::getInstance();
    fake_.report("Received_Permission_Status", "granted");
    // The loop has to run before the listener is added; otherwise the report could still be
    // waiting and would reach it legitimately.
    deliver();
    std::vector<std::string> permission;
    auto s = record(z, ZEvent::RECEIVED_PERMISSION, permission);
    // Gives a report that had been kept by mistake the chance to appear before the vector is
    // checked.
    deliver();
    EXPECT_TRUE(permission.empty());
    fake_.report("Received_Permission_Status", "denied");
    deliver();
    EXPECT_EQ(permission, std::vector<std::string>{"denied"});
}

// Points extensions at another folder for the test's length and puts the old one back.
class ExtensionFolderOverride {
public:
    // The current folder is read in the initialiser list, before the body replaces it.
    explicit ExtensionFolderOverride(std::filesystem::path folder)
        : saved_(platform::NativeExtension::extensionFolder()) {
        platform::NativeExtension::setExtensionFolder(std::move(folder));
    }
    ~ExtensionFolderOverride() { platform::NativeExtension::setExtensionFolder(saved_); }
    // A copy would put the old folder back a second time, possibly over a newer setting.
    ExtensionFolderOverride(const ExtensionFolderOverride&) = delete;
    ExtensionFolderOverride& operator=(const ExtensionFolderOverride&) = delete;

private:
    std::filesystem::path saved_;
};

// Has neither a fake nor a TearDown that releases the singleton, so its test must release the
// instance itself.
class ZInstanceWithoutExtension : public platform::testing::ManualClockTest {};

TEST_F(ZInstanceWithoutExtension, OperationsDoNothingAndTheFolderIsPutBack) {
    const auto before = platform::NativeExtension::extensionFolder();
    {
        // No fake: the extension file is looked up in a folder that does not have it.
        ExtensionFolderOverride folder(std::filesystem::temp_directory_path() / "no-extensions-here");
        const auto z = ZInstance::getInstance();
        EXPECT_FALSE(z->hasContext());
        int heard = 0;
        const platform::Subscription permission(z, z->addEventListener(ZEvent::RECEIVED_PERMISSION,
                                                                       [&heard](platform::Event&) { ++heard; }));
        // With no context these calls must return quietly, both as typed methods and by name, and
        // must not produce a permission notification.
        z->showToast("nobody");
        z->checkPermission();
        z->screenShot();
        z->call("Vibrator", {3});
        advance(0);
        EXPECT_EQ(heard, 0);
        // Released inside the block, so that an instance without a context does not stay behind
        // for later tests.
        ZInstance::releaseInstance();
    }
    EXPECT_EQ(platform::NativeExtension::extensionFolder(), before);
}

}  // namespace
