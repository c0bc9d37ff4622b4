/*
 * Tests how events travel through NotificationSource and how listeners are ordered, added, removed
 * and isolated from each other. The Chain fixture links three nodes and logs the stops of an event
 * sent from the innermost one: inwards through the capture listeners, to the target, and outwards
 * again if the event bubbles. The remaining tests use single dispatchers without ancestors. They
 * cover priorities, changes to the listener list during a dispatch, exceptions, the result of a
 * dispatch, and the Subscription that removes its listener when it is destroyed.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Event.h"
#include "platform/core/NotificationSource.h"
#include "platform/core/Subscription.h"
#include "platform/testing/LogCapture.h"

using platform::Event;
using platform::NotificationSource;
using platform::EventPhase;
using platform::Value;

namespace {

// A dispatcher with a parent, like a display object in a tree.
class Node : public NotificationSource {
public:
    // The parent is a plain pointer and is not owned. Whoever drops the parent must also clear
    // this pointer before the node is used for another walk.
    explicit Node(std::string name, Node* parent = nullptr) : name(std::move(name)), parent(parent) {}
    std::string name;
    Node* parent;

protected:
    std::vector<NotificationSource*> eventAncestors() const override {
        std::vector<NotificationSource*> path;
        // Lists the nearest ancestor first: for child the path is parent, stage. Bubbling follows
        // this order and capturing runs through it backwards.
        for (Node* n = parent; n; n = n->parent) path.push_back(n);
        return path;
    }
};

const char* phaseName(EventPhase phase) {
    switch (phase) {
    case EventPhase::Capturing: return "capture";
    case EventPhase::AtTarget: return "target";
    case EventPhase::Bubbling: return "bubble";
    default: return "none";
    }
}

// stage > parent > child, each listening in both phases and logging "node:phase".
class Chain : public ::testing::Test {
protected:
    // The nodes are created from the outside in, because each initialiser takes the raw pointer of
    // the one above it.
    std::shared_ptr<Node> stage = std::make_shared<Node>("stage");
    std::shared_ptr<Node> parent = std::make_shared<Node>("parent", stage.get());
    std::shared_ptr<Node> child = std::make_shared<Node>("child", parent.get());
    std::vector<std::string> seen;

    void listenEverywhere(const std::string& type) {
        // This registers six listeners, yet a bubbling click logs five stops. At the target the
        // capture listener stays silent, so child appears once.
        for (Node* n : {stage.get(), parent.get(), child.get()})
            for (bool capture : {true, false})
                n->addEventListener(type, [this, n](Event& e) { record(*n, e); }, capture);
    }
    void record(const Node& n, const Event& e) {
        EXPECT_EQ(e.currentTarget(), &n);
        // Holds for the tests here because they send their events from child.
        EXPECT_EQ(e.target(), child.get());
        seen.push_back(n.name + ":" + phaseName(e.phase()));
    }
};

TEST_F(Chain, BubblingEventCapturesThenTargetsThenBubbles) {
    listenEverywhere("click");
    Event e("click", true);
    EXPECT_TRUE(child->dispatchEvent(e));
    EXPECT_EQ(seen, (std::vector<std::string>{"stage:capture", "parent:capture", "child:target",
                                              "parent:bubble", "stage:bubble"}));
    // After the dispatch the event no longer points to a node and is back in the None phase.
    EXPECT_EQ(e.currentTarget(), nullptr);
    EXPECT_EQ(e.phase(), EventPhase::None);
}

TEST_F(Chain, NonBubblingEventStopsAtTheTarget) {
    listenEverywhere("added");
    Event e("added", false);
    child->dispatchEvent(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"stage:capture", "parent:capture", "child:target"}));
}

TEST_F(Chain, PlainDispatchReachesOnlyTheObject) {
    listenEverywhere("change");
    Value payload;
    child->addEventListener("change", [&payload](Event& e) { payload = e.payload(); });
    // Unlike dispatchEvent, this form leaves out the ancestors altogether, so even their capture
    // listeners stay silent. The second argument arrives as the payload.
    child->dispatch("change", 42);
    EXPECT_EQ(seen, (std::vector<std::string>{"child:target"}));
    EXPECT_EQ(payload, Value(42));
}

TEST_F(Chain, StopPropagationLetsTheCurrentObjectFinish) {
    listenEverywhere("click");
    // Priority 10 puts this listener ahead of the logging one on the same node. The log still gets
    // "parent:capture", because stopPropagation ends the walk after the current node and not
    // within it.
    parent->addEventListener("click", [](Event& e) { e.stopPropagation(); }, true, 10);
    Event e("click", true);
    child->dispatchEvent(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"stage:capture", "parent:capture"}));
}

TEST_F(Chain, StopImmediatePropagationSkipsTheRemainingListeners) {
    listenEverywhere("click");
    // The same set-up as for stopPropagation, but the logging listener of parent is now skipped as
    // well, leaving the stage as the single entry.
    parent->addEventListener("click", [](Event& e) { e.stopImmediatePropagation(); }, true, 10);
    Event e("click", true);
    child->dispatchEvent(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"stage:capture"}));
}

TEST_F(Chain, StoppingInBubbleKeepsOuterObjectsOut) {
    listenEverywhere("click");
    // Registered for the bubble phase after the logging listener, so "parent:bubble" is already in
    // the log when it runs. Of the five usual entries just "stage:bubble" is lost, which leaves
    // four.
    parent->addEventListener("click", [](Event& e) { e.stopPropagation(); });
    Event e("click", true);
    child->dispatchEvent(e);
    EXPECT_EQ(seen.back(), "parent:bubble");
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Chain, WillTriggerLooksAlongTheWay) {
    stage->addEventListener("keyDown", [](Event&) {});
    // willTrigger also asks the ancestors, while hasEventListener looks at the object alone.
    EXPECT_TRUE(child->willTrigger("keyDown"));
    EXPECT_FALSE(child->hasEventListener("keyDown"));
    EXPECT_FALSE(child->willTrigger("keyUp"));
}

TEST_F(Chain, AncestorsSurviveBeingDroppedDuringDispatch) {
    listenEverywhere("click");
    Node* rawParent = parent.get();
    // The capture listener on the stage drops the last owner of the parent; the parent
    // still takes its bubble turn, and goes away when the dispatch ends.
    stage->addEventListener("click", [this](Event&) { parent.reset(); }, true);
    // A weak pointer lets the test see when the node is destroyed without keeping it alive.
    std::weak_ptr<Node> watch = std::static_pointer_cast<Node>(rawParent->shared_from_this());
    Event e("click", true);
    child->dispatchEvent(e);
    // The full five entries show that the dispatch held its own reference to the parent until the
    // end.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_TRUE(watch.expired());
    // The node behind this raw pointer has been destroyed, so the pointer is cleared.
    child->parent = nullptr;
}

TEST(NotificationSource, HigherPriorityFirstThenRegistrationOrder) {
    NotificationSource d;
    std::string order;
    d.addEventListener("x", [&](Event&) { order += 'a'; });
    d.addEventListener("x", [&](Event&) { order += 'b'; }, false, 5);
    d.addEventListener("x", [&](Event&) { order += 'c'; });
    d.addEventListener("x", [&](Event&) { order += 'd'; }, false, 5);
    d.addEventListener("x", [&](Event&) { order += 'e'; }, false, -1);
    d.addEventListener("y", [&](Event&) { order += 'y'; });
    d.dispatch("x");
    // Priority 5 gives b and d, the default gives a and c, and -1 gives e. Within one priority the
    // order of registration decides, and the listener for "y" is not run.
    EXPECT_EQ(order, "bdace");
}

TEST(NotificationSource, ListenersAreTheOnesPresentWhenTheEventArrives) {
    NotificationSource d;
    std::string order;
    // Captured by reference below, since the id is known only after the first listener has been
    // registered.
    platform::ListenerId second = 0;
    // The first round yields "1": the removed listener no longer runs, and the one just added has
    // to wait. In the second round that one runs and gives "1n", while another copy added in that
    // round waits in turn.
    d.addEventListener("x", [&](Event&) {
        order += '1';
        d.removeEventListener(second);
        d.addEventListener("x", [&](Event&) { order += 'n'; });
    });
    second = d.addEventListener("x", [&](Event&) { order += '2'; });
    d.dispatch("x");
    EXPECT_EQ(order, "1");
    order.clear();
    d.dispatch("x");
    EXPECT_EQ(order, "1n");
}

TEST(NotificationSource, ListenerMayRemoveItselfWhileRunning) {
    NotificationSource d;
    int calls = 0;
    platform::ListenerId id = 0;
    // The closure owns a string of 100 characters, so reading it after the removal checks that the
    // running listener was not destroyed under its own feet.
    id = d.addEventListener("x", [&, big = std::string(100, 'x')](Event&) {
        d.removeEventListener(id);
        ++calls;
        EXPECT_EQ(big.size(), 100u);  // the closure is still alive
    });
    d.dispatch("x");
    d.dispatch("x");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationSource, ThrowingListenerIsLoggedAndOthersStillRun) {
    platform::testing::LogCapture log;
    NotificationSource d;
    int after = 0;
    d.addEventListener("x", [](Event&) { throw std::runtime_error("boom"); });
    // An int is not a std::exception, so this covers throws that carry no message. Both failures
    // must be logged, which makes two lines.
    d.addEventListener("x", [](Event&) { throw 7; });
    d.addEventListener("x", [&](Event&) { ++after; });
    d.dispatch("x");
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(NotificationSource, RemovalAndQueries) {
    NotificationSource d;
    NotificationSource other;
    const auto id = d.addEventListener("x", [](Event&) {});
    d.addEventListener("y", [](Event&) {});
    // The id belongs to d, so another dispatcher must refuse it. Removing it from d succeeds once
    // and then reports false.
    EXPECT_FALSE(other.removeEventListener(id));
    EXPECT_TRUE(d.removeEventListener(id));
    EXPECT_FALSE(d.removeEventListener(id));
    EXPECT_FALSE(d.hasEventListener("x"));
    d.removeEventListeners("y");
    EXPECT_FALSE(d.hasEventListener("y"));
    d.addEventListener("z", [](Event&) {});
    d.removeAllEventListeners();
    EXPECT_FALSE(d.hasEventListener("z"));
}

TEST(NotificationSource, PreventDefaultIsReported) {
    NotificationSource d;
    d.addEventListener("x", [](Event& e) { e.preventDefault(); });
    Event e("x");
    // The result is false when a listener prevented the default. A dispatch that meets no listener
    // returns true.
    EXPECT_FALSE(d.dispatchEvent(e));
    EXPECT_TRUE(d.dispatch("y"));
}

TEST(Subscription, RemovesItsListenerAndToleratesAGoneDispatcher) {
    auto d = std::make_shared<NotificationSource>();
    int calls = 0;
    {
        platform::Subscription s(d, d->addEventListener("x", [&](Event&) { ++calls; }));
        d->dispatch("x");
        // The move leaves s with id 0, so its destructor has nothing to remove. The listener now
        // belongs to moved and goes with it at the closing brace, which is why the second dispatch
        // is not counted.
        platform::Subscription moved = std::move(s);
        EXPECT_EQ(s.id(), 0u);
    }
    d->dispatch("x");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(d->hasEventListener("x"));

    platform::Subscription orphan(d, d->addEventListener("x", [](Event&) {}));
    d.reset();
    orphan.reset();  // nothing to remove from
}

}  // namespace
