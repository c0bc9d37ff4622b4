/*
 * Checks the child list of a container: its order after insertions, moves, swaps and removals, and
 * the errors for bad indices or impossible parents. The fixture fills a box with four one-letter
 * shapes, so the whole order can be read as one short string. Most checks compare that string and
 * the parent pointers, which have to agree with the list. The last test reaches the same
 * properties by name.
 */
#include <functional>

#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "platform/core/Error.h"
#include "platform/display/Shape.h"
#include "platform/display/DrawingContainer.h"

namespace platform::testing {
namespace {

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"a", "b", "c", "d"}) box->addChild(named<Shape>(n));
    }
    // Joins the names from index 0 upwards, bottom to top, so the untouched box reads "abcd".
    std::string order() const {
        std::string names;
        for (const auto& child : box->children()) names += child->name();
        return names;
    }
    std::shared_ptr<DrawingContainer> box = named<DrawingContainer>("box");
};

TEST_F(ContainerTest, IndexOperationsReorderChildren) {
    struct Case {
        const char* what;
        std::function<void(DrawingContainer&)> operation;
        const char* expected;
    };
    // Indices refer to the final position of a moved child: taking a from 0 to 2 gives "bcad".
    // Inserting at 4, the current count, is allowed and appends. The range of removeChildren
    // includes both ends, so 1 to 2 removes b and c.
    const Case cases[] = {
        {"addChildAt front", [](DrawingContainer& s) { s.addChildAt(named<Shape>("x"), 0); }, "xabcd"},
        {"addChildAt end", [](DrawingContainer& s) { s.addChildAt(named<Shape>("x"), 4); }, "abcdx"},
        {"addChild of own child moves it on top", [](DrawingContainer& s) { s.addChild(s.getChildAt(0)); }, "bcda"},
        {"addChildAt of own child moves it", [](DrawingContainer& s) { s.addChildAt(s.getChildAt(3), 1); }, "adbc"},
        {"setChildIndex down", [](DrawingContainer& s) { s.setChildIndex(*s.getChildAt(3), 0); }, "dabc"},
        {"setChildIndex up", [](DrawingContainer& s) { s.setChildIndex(*s.getChildAt(0), 2); }, "bcad"},
        {"swapChildren", [](DrawingContainer& s) { s.swapChildren(*s.getChildAt(0), *s.getChildAt(3)); }, "dbca"},
        {"swapChildrenAt", [](DrawingContainer& s) { s.swapChildrenAt(1, 2); }, "acbd"},
        {"removeChildAt", [](DrawingContainer& s) { s.removeChildAt(1); }, "acd"},
        {"removeChild", [](DrawingContainer& s) { s.removeChild(*s.getChildByName("c")); }, "abd"},
        {"removeChildren range", [](DrawingContainer& s) { s.removeChildren(1, 2); }, "ad"},
        {"removeChildren all", [](DrawingContainer& s) { s.removeChildren(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases change the box, so it is refilled to make each one start from "abcd", whatever
        // the previous one left.
        box->removeChildren();
        for (const char* n : {"a", "b", "c", "d"}) box->addChild(named<Shape>(n));
        c.operation(*box);
        EXPECT_EQ(order(), c.expected);
        // A child that was moved or newly added must point back to the box, whichever operation
        // put it there.
        for (const auto& child : box->children()) EXPECT_EQ(child->parent(), box.get());
    }
}

TEST_F(ContainerTest, BadIndicesAndForeignChildrenRaiseErrors) {
    auto stranger = named<Shape>("stranger");
    // With four children the valid positions are 0 to 3, but an insertion may also use 4. That is
    // why addChildAt fails from 5 on while the other calls already fail at 4.
    const std::pair<const char*, std::function<void()>> failing[] = {
        {"getChildAt -1", [&] { box->getChildAt(-1); }},
        {"getChildAt past the end", [&] { box->getChildAt(4); }},
        {"addChildAt past the end", [&] { box->addChildAt(named<Shape>("x"), 5); }},
        {"removeChildAt past the end", [&] { box->removeChildAt(4); }},
        {"setChildIndex past the end", [&] { box->setChildIndex(*box->getChildAt(0), 4); }},
        {"swapChildrenAt past the end", [&] { box->swapChildrenAt(0, 4); }},
        {"removeChildren reversed", [&] { box->removeChildren(2, 1); }},
        {"removeChildren past the end", [&] { box->removeChildren(0, 4); }},
        {"removeChild of a stranger", [&] { box->removeChild(*stranger); }},
        {"getChildIndex of a stranger", [&] { box->getChildIndex(*stranger); }},
        {"null child", [&] { box->addChild(nullptr); }},
        {"itself", [&] { box->addChild(box); }},
    };
    for (const auto& [what, operation] : failing) {
        SCOPED_TRACE(what);
        EXPECT_THROW(operation(), Error);
        // The arguments must be checked before the list is touched: a failed call leaves order and
        // number of children as they were.
        EXPECT_EQ(order(), "abcd");
    }
}

TEST_F(ContainerTest, AnAncestorCannotBecomeItsDescendantsChild) {
    auto inner = named<DrawingContainer>("inner");
    auto innermost = named<DrawingContainer>("innermost");
    box->addChild(inner);
    inner->addChild(innermost);
    // Adding box here would close a loop in the tree. The next line tries the same one level
    // higher, so both a direct and a more distant ancestor are refused.
    EXPECT_THROW(innermost->addChild(box), Error);
    EXPECT_THROW(inner->addChild(box), Error);
    // The refused calls must not have set a parent on box either.
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_TRUE(box->contains(innermost.get()));
    // A container counts as containing itself.
    EXPECT_TRUE(box->contains(box.get()));
    EXPECT_FALSE(inner->contains(box.get()));
}

TEST_F(ContainerTest, AddingAChildOfAnotherContainerMovesIt) {
    auto other = named<DrawingContainer>("other");
    // This reference keeps the shape available while it changes containers.
    auto b = box->getChildByName("b");
    // A child has one parent at a time, so adding it here also takes it out of box, without an
    // explicit removal.
    other->addChild(b);
    EXPECT_EQ(order(), "acd");
    EXPECT_EQ(b->parent(), other.get());
    EXPECT_EQ(other->getChildIndex(*b), 0);
    EXPECT_EQ(box->getChildByName("b"), nullptr);
}

TEST_F(ContainerTest, NamedMembersReachTheProperties) {
    auto child = box->getChildAt(0);
    child->set("x", 12);
    child->set("alpha", 0.25);
    child->set("name", "renamed");
    EXPECT_EQ(child->x(), 12);
    // 0.25 is exact in binary, so comparing with plain equality is fine.
    EXPECT_EQ(child->alpha(), 0.25);
    EXPECT_EQ(child->get("name").toString(), "renamed");
    EXPECT_EQ(box->get("numChildren").toNumber(), 4);
    EXPECT_EQ(box->className(), "DrawingContainer");
    EXPECT_EQ(child->className(), "Shape");
}

}  // namespace
}  // namespace platform::testing
