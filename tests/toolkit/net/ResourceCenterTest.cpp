/*
 * Checks the resource centre, a step loader that can hold its queue until startLoad() and that
 * reports progress through "change" and "complete" events. The fixture asks for the centre right
 * after the loader has been reset, then counts the events while the tests queue files and run the
 * loop. Requests made with addLoadUIRes wait for startLoad(), whereas addLoad starts without it.
 */
#include "toolkit/loader/ResourceCenter.h"

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "platform/core/Event.h"
#include "platform/core/NotificationSource.h"
#include "platform/testing/HttpTestServer.h"

namespace halvern::net::testing {
namespace {

using loader::ResourceCenter;
using platform::Value;

class ResourceCenterTest : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        center_ = &ResourceCenter::me();  // the program's first loader: progress reaches it
        center_->dispatcher()->addEventListener("change", [this](platform::Event& e) {
            changes.push_back(static_cast<std::uint32_t>(e.payload().toNumber()));
        });
        center_->dispatcher()->addEventListener("complete", [this](platform::Event&) { ++completes; });
    }

    ResourceCenter& center() { return *center_; }

    std::vector<std::uint32_t> changes;
    int completes = 0;

private:
    ResourceCenter* center_ = nullptr;
};

TEST_F(ResourceCenterTest, TakesOverTheStepLoadersInstance) {
    EXPECT_EQ(&StepLoader::me(), static_cast<StepLoader*>(&center()));
    EXPECT_EQ(&ResourceCenter::me(), &center());
}

TEST_F(ResourceCenterTest, HoldsTheQueueUntilStartLoad) {
    write("a.txt", "a");
    write("b.txt", "b");
    Calls calls;
    center().addLoadUIRes("a.txt", calls.callback("a"), true, "string");
    center().addLoadUIRes("b.txt", calls.callback("b"), true, "string");
    // isLoading() answers true when the queue is idle, which is how waitIdle() uses it, so false
    // here means that the two held files are still outstanding.
    EXPECT_FALSE(StepLoader::isLoading());
    advance(100);
    EXPECT_TRUE(calls.order.empty());

    center().startLoad();
    ASSERT_TRUE(waitForCalls(calls, 2));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(center().maxLoadCount(), 2u);
    // Two files make the total, so one finished file stands for 50 per cent and both for 100.
    EXPECT_EQ(center().per(), 100u);
    ASSERT_FALSE(changes.empty());
    EXPECT_TRUE(std::is_sorted(changes.begin(), changes.end()));
    EXPECT_EQ(changes.back(), 100u);
    EXPECT_EQ(changes.front(), 50u);  // the first of two files is whole
}

TEST_F(ResourceCenterTest, AHoldAskedDuringATransferBeginsAfterIt) {
    platform::testing::HttpTestServer server;
    // The answer comes in two pieces with a pause, so that the held request is made while this
    // transfer is still under way.
    server.serveSlow("/slow", {"part one ", "part two"}, std::chrono::milliseconds(50));
    write("held.txt", "held");
    Calls calls;
    center().addLoad(server.url("/slow"), calls.callback("slow"), true, "string");
    center().addLoadUIRes("held.txt", calls.callback("held"), true, "string");
    ASSERT_TRUE(waitForCalls(calls, 1));
    EXPECT_EQ(calls.order[0], "slow");
    EXPECT_EQ(calls.results[0].asString(), "part one part two");
    advance(100);
    EXPECT_EQ(calls.order.size(), 1u);  // held after the transfer

    center().startLoad();
    ASSERT_TRUE(waitForCalls(calls, 2));
    EXPECT_EQ(calls.order[1], "held");
}

TEST_F(ResourceCenterTest, SendsCompleteWhenAPooledAnswerFindsTheQueueIdle) {
    write("a.txt", "a");
    Calls calls;
    center().addLoad("a.txt", calls.callback("a"), true, "string");
    ASSERT_TRUE(waitForCalls(calls, 1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(completes, 1);
    center().addLoad("a.txt", calls.callback("again"), true, "string");
    // No wait is needed: the pool answers before addLoad returns, and the idle queue sends
    // "complete" a second time.
    EXPECT_EQ(calls.order.size(), 2u);
    EXPECT_EQ(completes, 2);
}

}  // namespace
}  // namespace halvern::net::testing
