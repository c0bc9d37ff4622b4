/*
 * Exercises native extensions through their context: calls with typed arguments, status reports
 * coming back, disposal, and what happens when no extension can be found. Reports may start on any
 * thread but are posted to the event loop, so the tests run the loop before they look at what
 * arrived. The fixture points the process-wide extension folder at the test libraries and puts the
 * former one back afterwards. A fake extension can stand in for the library file under the same
 * identifier as long as the fake exists.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/Error.h"
#include "platform/host/NativeExtension.h"
#include "platform/host/StatusReport.h"
#include "platform/testing/FakeExtension.h"
#include "platform/testing/ManualClockTest.h"

namespace platform {
namespace {

const std::filesystem::path kFixtures = HOST_FIXTURE_DIR;

// One delivered status; thread is where the listener ran, not where the report was made.
struct Report {
    std::string code;
    std::string level;
    std::thread::id thread;
};

class NativeExtensionTest : public testing::ManualClockTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the folder is changed and
        // restored while the base is in place.
        ManualClockTest::SetUp();
        previousFolder_ = NativeExtension::extensionFolder();
        NativeExtension::setExtensionFolder(kFixtures / "extensions");
    }
    void TearDown() override {
        NativeExtension::setExtensionFolder(previousFolder_);
        ManualClockTest::TearDown();
    }

    // Records every status report the context delivers.
    void listen(NativeExtension& context) {
        // The listener holds a pointer to the fixture, which outlives the contexts as those are
        // locals of the test bodies. The cast to a reference throws if another kind of event
        // arrives under this name.
        context.addEventListener(StatusReport::STATUS, [this](Event& event) {
            auto& status = dynamic_cast<StatusReport&>(event);
            reports_.push_back({status.code(), status.level(), std::this_thread::get_id()});
        });
    }
    // Runs posted work until n reports have arrived (or a few seconds have passed).
    bool waitForReports(std::size_t n) {
        // Waiting for at least n lets surplus reports through, so a test that needs an exact count
        // checks the size afterwards.
        return loop().runUntil([&] { return reports_.size() >= n; }, 5000);
    }

    // Needs no lock because listeners run on the loop's thread, which the worker thread test
    // verifies.
    std::vector<Report> reports_;

private:
    std::filesystem::path previousFolder_;
};

TEST_F(NativeExtensionTest, CallsPassStringAndIntegerArgumentsInOrder) {
    auto context = NativeExtension::create("com.test.Echo");
    ASSERT_TRUE(context);
    EXPECT_EQ(context->id(), "com.test.Echo");
    // The echo marks strings with s: and integers with i:, so a number turned into text on the way
    // would be noticed.
    EXPECT_EQ(context->callFunction("echo", {"/docs/v.mp4", 60, "", -1}).toString(), "s:/docs/v.mp4|i:60|s:|i:-1");
    EXPECT_EQ(context->callFunction("echo").toString(), "");
    EXPECT_THROW(context->callFunction("Star_Unknown"), Error);
}

TEST_F(NativeExtensionTest, ReportsFromAWorkerThreadArriveInOrderOnTheLoop) {
    auto context = NativeExtension::create("com.test.Echo");
    listen(*context);
    // The worker sends five reports with this code and its running number, 0 to 4, as the level;
    // the levels therefore prove the order.
    context->callFunction("reportFromThread", {"Received_Url", 5});
    ASSERT_TRUE(waitForReports(5));
    EXPECT_EQ(reports_.size(), 5u);
    for (std::size_t i = 0; i < reports_.size(); ++i) {
        EXPECT_EQ(reports_[i].code, "Received_Url");
        EXPECT_EQ(reports_[i].level, std::to_string(i));
        EXPECT_EQ(reports_[i].thread, std::this_thread::get_id());
    }
}

TEST_F(NativeExtensionTest, ReportIsDeliveredLaterNotDuringTheCall) {
    auto context = NativeExtension::create("com.test.Echo");
    listen(*context);
    context->callFunction("report", {"Received_Permission_Status", "granted"});
    // The report was made inside the call on this same thread, and still has to wait until the
    // loop runs.
    EXPECT_TRUE(reports_.empty());
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports_[0].code, "Received_Permission_Status");
    EXPECT_EQ(reports_[0].level, "granted");
}

TEST_F(NativeExtensionTest, NoReportAfterDispose) {
    auto context = NativeExtension::create("com.test.Echo");
    listen(*context);
    // Two reports are under way at disposal: one already queued, and those of a worker that may
    // still be sending.
    context->callFunction("report", {"queued", "before dispose"});
    context->callFunction("reportFromThread", {"worker", 50});
    context->dispose();  // joins the worker; the destructor reports "disposed" as well
    EXPECT_TRUE(context->disposed());
    advance(10);  // runs every task posted so far
    EXPECT_TRUE(reports_.empty());
    // A call on a disposed context gives null and a log entry instead of an error, unlike an
    // unknown function on a live one.
    EXPECT_TRUE(context->callFunction("echo", {"x"}).isNull());
    EXPECT_TRUE(log().contains("after dispose"));
}

TEST_F(NativeExtensionTest, DroppingTheContextDisposesTheExtension) {
    testing::FakeExtension fake("com.test.Fake");
    auto context = NativeExtension::create("com.test.Fake");
    ASSERT_TRUE(context);
    EXPECT_EQ(fake.contextsLive(), 1);
    EXPECT_TRUE(fake.report("queued", "x"));
    // Drops the only reference while a report is still queued; the loop must cope with that when
    // it reaches the report.
    context.reset();
    EXPECT_EQ(fake.contextsLive(), 0);
    advance(10);  // the queued report finds its context gone
}

TEST_F(NativeExtensionTest, NoContextWhenTheExtensionIsMissingOrNoExtension) {
    struct Case {
        const char* id;
        const char* logged;
    };
    const Case cases[] = {
        {"com.yoln.ZDev", "no extension com.yoln.ZDev"},
        {"../alpha", "invalid extension identifier"},
        {"", "invalid extension identifier"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a message logged by an earlier one cannot satisfy the check.
        log().clear();
        EXPECT_EQ(NativeExtension::create(c.id), nullptr) << c.id;
        EXPECT_TRUE(log().contains(c.logged)) << c.id;
    }
    // A module is a shared object but not an extension.
    NativeExtension::setExtensionFolder(kFixtures);
    log().clear();
    EXPECT_EQ(NativeExtension::create("alpha"), nullptr);
    EXPECT_TRUE(log().contains("has no entry point vemo_extension_abi"));
}

TEST_F(NativeExtensionTest, FakeExtensionTakesThePlaceOfTheFile) {
    // Declared outside the block so that the context outlives the fake it was made from.
    std::shared_ptr<NativeExtension> context;
    {
        testing::FakeExtension fake("com.test.Echo");
        fake.onCall("Star_CheckPermission", [&](const ExtensionArguments& args) {
            // Reporting from inside a call is allowed; the listener hears of it only once the loop
            // runs.
            fake.report("Received_Permission_Status", "granted");
            return Value(static_cast<double>(args.size()));
        });
        // Without a live context there is nobody to deliver to, and report says so by returning
        // false. The same holds after disposal below.
        EXPECT_FALSE(fake.report("early", "no context yet"));
        context = NativeExtension::create("com.test.Echo");
        listen(*context);
        EXPECT_EQ(context->callFunction("Star_CheckPermission", {""}).toInt(), 1);
        // A function without a handler returns null, yet the call is recorded with its arguments.
        EXPECT_TRUE(context->callFunction("Star_Vibrator", {1}).isNull());
        ASSERT_EQ(fake.calls().size(), 2u);
        EXPECT_EQ(fake.calls()[1].function, "Star_Vibrator");
        // std::get throws if the argument was not kept as a 32-bit integer.
        EXPECT_EQ(std::get<std::int32_t>(fake.calls()[1].args.at(0)), 1);
        ASSERT_TRUE(waitForReports(1));
        EXPECT_EQ(reports_[0].level, "granted");

        context->dispose();
        EXPECT_EQ(fake.contextsMade(), 1);
        EXPECT_EQ(fake.contextsLive(), 0);
        EXPECT_FALSE(fake.report("late", "disposed"));
    }
    // Without the fake, the identifier is the real file again.
    context = NativeExtension::create("com.test.Echo");
    ASSERT_TRUE(context);
    EXPECT_EQ(context->callFunction("echo", {7}).toString(), "i:7");
}

}  // namespace
}  // namespace platform
