/*
 * Pins down which tree notifications objects receive, and in what order, as they are added,
 * removed, moved or destroyed. The fixture records four event types on a chain of three
 * containers, and tests clear the record before the step they are interested in. Additions and
 * removals bubble to the ancestors, whereas joining and leaving the stage is told to each object
 * of the subtree once, parent before child. Other tests look at the parent and stage pointers
 * during and after such a change.
 */
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/DrawingContainer.h"

namespace platform::testing {
namespace {

using Entries = std::vector<EventRecord::Entry>;
const std::vector<std::string> kTreeEvents = {DisplayEvent::ADDED, DisplayEvent::REMOVED,
                                              DisplayEvent::ADDED_TO_STAGE, DisplayEvent::REMOVED_FROM_STAGE};

class TreeNotificationsTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // The containers are member initialisers and exist before SetUp runs. Only these three are
        // listened to, so events that bubble on to the stage or to other containers leave no
        // entry.
        for (auto* o : {parent.get(), child.get(), grandchild.get()}) record.listen(*o, kTreeEvents);
    }
    std::shared_ptr<DrawingContainer> parent = named<DrawingContainer>("parent");
    std::shared_ptr<DrawingContainer> child = named<DrawingContainer>("child");
    std::shared_ptr<DrawingContainer> grandchild = named<DrawingContainer>("grandchild");
    EventRecord record;
};

TEST_F(TreeNotificationsTest, SubtreeBuiltOffStageJoinsAndLeavesParentFirst) {
    child->addChild(grandchild);
    parent->addChild(child);
    // "added" bubbles: each parent hears its new child's notification too.
    EXPECT_EQ(record.entries(),
              (Entries{{"added", "grandchild"}, {"added", "child"}, {"added", "child"}, {"added", "parent"}}));
    EXPECT_EQ(child->stage(), nullptr);

    record.clear();
    stage().addChild(parent);
    EXPECT_EQ(record.entries(), (Entries{{"added", "parent"},
                                         {"addedToStage", "parent"},
                                         {"addedToStage", "child"},
                                         {"addedToStage", "grandchild"}}));
    EXPECT_EQ(grandchild->stage(), &stage());

    record.clear();
    stage().removeChild(*parent);
    EXPECT_EQ(record.entries(), (Entries{{"removed", "parent"},
                                         {"removedFromStage", "parent"},
                                         {"removedFromStage", "child"},
                                         {"removedFromStage", "grandchild"}}));
    // Leaving the stage clears the stage pointer throughout the subtree but only cuts the link at
    // its top; grandchild stays inside child.
    EXPECT_EQ(grandchild->stage(), nullptr);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(grandchild->parent(), child.get());
}

TEST_F(TreeNotificationsTest, ChildrenAddedToAParentOnStageJoinAtOnce) {
    stage().addChild(parent);
    record.clear();
    child->addChild(grandchild);
    EXPECT_EQ(record.entries(), (Entries{{"added", "grandchild"}, {"added", "child"}}));
    record.clear();
    // The bubbling "added" is complete, up to parent, before the first "addedToStage" goes out.
    parent->addChild(child);
    EXPECT_EQ(record.entries(), (Entries{{"added", "child"},
                                         {"added", "parent"},
                                         {"addedToStage", "child"},
                                         {"addedToStage", "grandchild"}}));

    record.clear();
    child->removeChild(*grandchild);
    EXPECT_EQ(record.entries(),
              (Entries{{"removed", "grandchild"}, {"removed", "child"}, {"removed", "parent"},
                       {"removedFromStage", "grandchild"}}));
}

TEST_F(TreeNotificationsTest, RemovalIsAnnouncedWhileStillInPlace) {
    stage().addChild(parent);
    parent->addChild(child);
    Stage* stageSeen = nullptr;
    DisplayContainer* parentSeen = nullptr;
    // The listener copies both pointers while the event is being delivered. They must still be set
    // at that moment, so code that cleans up on removal can reach its old surroundings; the links
    // are cut only after the listeners have run.
    child->addEventListener(DisplayEvent::REMOVED_FROM_STAGE, [&](Event&) {
        stageSeen = child->stage();
        parentSeen = child->parent();
    });
    parent->removeChild(*child);
    EXPECT_EQ(stageSeen, &stage());
    EXPECT_EQ(parentSeen, parent.get());
}

TEST_F(TreeNotificationsTest, MovingBetweenParentsOnStageLeavesAndRejoins) {
    auto other = named<DrawingContainer>("other");
    stage().addChild(parent);
    stage().addChild(other);
    parent->addChild(child);
    record.clear();
    // No explicit removal is needed: addChild first takes the child out of its old parent, with
    // the full set of removal events, and then announces the new place. The bubbled "added" on
    // other is absent because other is not recorded.
    other->addChild(child);
    EXPECT_EQ(record.entries(), (Entries{{"removed", "child"},
                                         {"removed", "parent"},
                                         {"removedFromStage", "child"},
                                         {"added", "child"},
                                         {"addedToStage", "child"}}));
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_EQ(child->parent(), other.get());
}

TEST_F(TreeNotificationsTest, ListenerRemovingTheObjectOnArrivalLeavesAConsistentTree) {
    stage().addChild(parent);
    // The removal happens inside the addChild call that is still delivering the event. When
    // addChild carries on afterwards, it must not put back the links the listener has just cut.
    child->addEventListener(DisplayEvent::ADDED_TO_STAGE, [&](Event&) { parent->removeChild(*child); });
    parent->addChild(child);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->stage(), nullptr);
    EXPECT_EQ(parent->numChildren(), 0);
}

TEST_F(TreeNotificationsTest, DestroyedParentClearsTheBackPointersOfSurvivingChildren) {
    std::shared_ptr<DrawingContainer> survivor = named<DrawingContainer>("survivor");
    {
        auto temporary = std::make_shared<DrawingContainer>();
        stage().addChild(temporary);
        temporary->addChild(survivor);
        // Removal clears the survivor's stage, and the container itself dies at the end of the
        // block with its last reference. Its parent pointer would then dangle if the container did
        // not clear it on destruction.
        stage().removeChild(*temporary);
    }
    EXPECT_EQ(survivor->parent(), nullptr);
    EXPECT_EQ(survivor->stage(), nullptr);
}

// A stage that goes as a whole leaves nothing below it pointing at it, however deep, also
// what is held elsewhere.
TEST_F(TreeNotificationsTest, DestroyedStageLeavesNoObjectBelowKnowingIt) {
    std::shared_ptr<DrawingContainer> middle = named<DrawingContainer>("middle");
    std::shared_ptr<DrawingContainer> leaf = named<DrawingContainer>("leaf");
    {
        Stage temporary(100, 100);
        // This reference goes before the stage does, since locals are destroyed in reverse order,
        // so the stage is the last owner of top. Destroying the stage therefore destroys top too,
        // while middle and leaf live on through the references outside the block.
        auto top = std::make_shared<DrawingContainer>();
        temporary.addChild(top);
        top->addChild(middle);
        middle->addChild(leaf);
        ASSERT_EQ(leaf->stage(), &temporary);
    }
    EXPECT_EQ(middle->parent(), nullptr);
    EXPECT_EQ(middle->stage(), nullptr);
    EXPECT_EQ(leaf->stage(), nullptr);
    // The link between the two survivors is untouched, as neither end of it was destroyed.
    EXPECT_EQ(leaf->parent(), middle.get());
}

}  // namespace
}  // namespace platform::testing
