// Radio buttons (program-wide groups, exclusion, toggling) and the button group (buttons
// only, last clicked, "change"), driven through the stage's input.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "ToolkitTest.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "platform/testing/InputInjector.h"
#include "platform/testing/LogCapture.h"
#include "toolkit/bitmapui/HxButtonGroup.h"
#include "toolkit/bitmapui/HxRadioBtn.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/LayoutReader.h"

namespace halvern::bitmapui::testing {
namespace {

// Injects pointer input at fixed stage coordinates and then reads selection, shown frame, callback
// counts and log lines. Radio buttons are tied through a static table of groups keyed by name, so
// members exclude each other across containers and documents, and entries left in the table could
// disturb later tests. HxButtonGroup instead holds its own items, places them over time and
// reports a newly chosen one through "change". The constants are values of shownFrame().
constexpr int kDefault = 0, kOver = 1, kPressed = 2;

class RadioAndGroupTest : public SkinTest {
protected:
    // Each call makes a new injector on the same stage, so a press and its release below go
    // through separate objects.
    platform::testing::InputInjector input() { return platform::testing::InputInjector(stage()); }
    // A 20 x 20 radio button at (x, 0) inside parent.
    std::shared_ptr<HxRadioBtn> radio(platform::DisplayContainer& parent, double x, const std::string& group) {
        auto r = std::make_shared<HxRadioBtn>(HxRadioBtn::makeResource(*patterned(80, 20)));
        r->setX(x);
        r->setGroupName(group);
        parent.addChild(r);
        return r;
    }
    std::shared_ptr<HxComponent> read(const std::string& xml, std::shared_ptr<platform::DisplayContainer> host) {
        return LayoutReader::getCompoentByXML(platform::XmlDocument::parse(xml).root(), host);
    }
};

TEST_F(RadioAndGroupTest, GroupMembersInTwoContainersExcludeEachOther) {
    auto left = std::make_shared<platform::DrawingContainer>(), right = std::make_shared<platform::DrawingContainer>();
    // This puts c at stage x 100 to 120, hence the click at 110; a covers 0 to 20 and b 30 to 50.
    right->setX(100);
    stage().addChild(left);
    stage().addChild(right);
    const auto a = radio(*left, 0, "g"), b = radio(*left, 30, "g"), c = radio(*right, 0, "g");
    int clicks = 0;
    b->setCallback([&](platform::Event&) { ++clicks; });

    input().click(10, 10);
    EXPECT_TRUE(a->selected());
    EXPECT_EQ(a->shownFrame(), kPressed);
    input().click(40, 10);
    EXPECT_TRUE(b->selected());
    EXPECT_FALSE(a->selected());
    EXPECT_EQ(a->shownFrame(), kDefault);
    EXPECT_EQ(clicks, 1);

    input().click(40, 10);  // a selected member stays selected
    EXPECT_TRUE(b->selected());
    // Clicking the chosen member again neither toggles it nor runs its callback.
    EXPECT_EQ(clicks, 1);
    input().move(45, 5);  // hovering the selected one shows nothing new
    EXPECT_EQ(b->shownFrame(), kPressed);

    input().click(110, 10);
    EXPECT_TRUE(c->selected());
    EXPECT_FALSE(b->selected());
}

TEST_F(RadioAndGroupTest, MembersFromTwoDocumentsShareTheirGroup) {
    addAtlas("", {{"ui/r.png", patterned(80, 20), {}}});
    auto host = std::make_shared<platform::DrawingContainer>();
    const auto first = std::dynamic_pointer_cast<HxRadioBtn>(read("<HxRadioBtn file='ui/r.png' group='doc' lable='A'/>", host));
    const auto second = std::dynamic_pointer_cast<HxRadioBtn>(read("<HxRadioBtn file='ui/r.png' group='doc'/>", host));
    ASSERT_TRUE(first && second);
    first->setSelected(true);
    second->setSelected(true);
    EXPECT_FALSE(first->selected());
    EXPECT_EQ(first->lableText()->x(), 20);  // the label stands right of the box
    const std::string xml = first->parseToXML();
    EXPECT_NE(xml.find("lable='A' labelID='' listener='' group='doc' file='ui/r.png' />"), std::string::npos) << xml;
    // Reading the text and writing it again must reproduce it, so no attribute is lost or altered
    // on the way.
    EXPECT_EQ(read(xml, host)->parseToXML(), xml);
}

TEST_F(RadioAndGroupTest, WithoutAGroupARadioToggles) {
    const auto box = radio(stage(), 0, "");
    std::vector<bool> seen;
    // The callback runs after the state has changed, so it records the new value. Capturing box by
    // reference keeps the button from owning itself through its own callback.
    box->setCallback([&](platform::Event&) { seen.push_back(box->selected()); });
    input().click(10, 10);
    input().click(10, 10);
    input().click(10, 10);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

TEST_F(RadioAndGroupTest, GroupTableOperations) {
    auto parent = std::make_shared<platform::DrawingContainer>();
    // The sizes below hold only if no other test has left members in "g".
    const auto a = radio(*parent, 0, "g"), b = radio(*parent, 0, "g"), c = radio(*parent, 0, "g");
    b->setGroupName("h");
    EXPECT_EQ(HxRadioBtn::group("g").size(), 2u);
    EXPECT_EQ(HxRadioBtn::group("h").size(), 1u);
    // The name "null" takes c out of its group but is not stored: the size falls from 2 to 1 while
    // groupName() still answers "g".
    c->setGroupName("null");
    EXPECT_EQ(HxRadioBtn::group("g").size(), 1u);
    EXPECT_EQ(c->groupName(), "g");

    a->setSelected(true);
    // Deselects the group's selected member; for a name that has no group, as in the second call,
    // it must simply return.
    HxRadioBtn::relaseGroup("g");
    EXPECT_FALSE(a->selected());
    HxRadioBtn::relaseGroup("none");

    HxRadioBtn::clearGroup("g");
    // By now c has left through "null" and a through clearGroup(), so selecting a does not touch
    // c.
    c->setSelected(true);
    a->setSelected(true);
    EXPECT_TRUE(c->selected());  // the cleared group ties nobody

    platform::testing::LogCapture log;
    HxRadioBtn::disposeLib("h");
    EXPECT_TRUE(log.contains("[HxRadioBtn]===Before delete=== [object HxRadioBtn]"));
    EXPECT_TRUE(log.contains("[HxRadioBtn]===After delete=== "));
    // The count covers the whole table, so it is 0 only because "g" was cleared above and no other
    // test left a group behind.
    EXPECT_TRUE(log.contains("[HxRadioBtn]===There are 0 groups left==="));

    b->setGroupName("k");
    b->unsetup();
    EXPECT_TRUE(HxRadioBtn::group("k").empty());
}

TEST_F(RadioAndGroupTest, ButtonGroupHearsEachClickOnce) {
    auto group = std::make_shared<HxButtonGroup>(500);
    stage().addChild(group);
    int changes = 0;
    group->addEventListener("change", [&](platform::Event&) { ++changes; });
    auto plain = std::make_shared<HxButton>(HxButton::makeResource(*patterned(80, 20)));
    int plainClicks = 0;
    plain->setCallback([&](platform::Event&) { ++plainClicks; });
    const auto r = std::make_shared<HxRadioBtn>(HxRadioBtn::makeResource(*patterned(80, 20)));
    group->addItem(plain);
    group->addItem(r);
    platform::testing::LogCapture log;
    group->addItem(std::make_shared<HxText>("no"));
    EXPECT_TRUE(log.contains("[HxButtonGroup] 按钮组只能添加按钮对象"));
    EXPECT_EQ(group->itemNum(), 2u);
    // The items reach their places over time. After the 500 the group was built with, r stands at
    // 25, the first button's 20 plus a gap of 5; the click at x = 30 depends on that, hence the
    // ASSERT.
    advance(500);
    ASSERT_EQ(r->x(), 25);

    input().click(10, 10);  // the button stops its click at itself; the group still hears it
    EXPECT_EQ(plainClicks, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(group->getSelectedID(), 0);
    input().click(10, 10);
    EXPECT_EQ(changes, 1);
    input().click(30, 10);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(group->getSelectedID(), 1);

    group->removeItem(*r);
    // Removing the selected item resets the selection to -1, the value for none.
    EXPECT_EQ(group->getSelectedID(), -1);
    EXPECT_EQ(group->itemNum(), 1u);
}

TEST_F(RadioAndGroupTest, ButtonGroupRecordsOnlyTheClicksItsButtonsTake) {
    auto group = std::make_shared<HxButtonGroup>(500);
    stage().addChild(group);
    int changes = 0;
    group->addEventListener("change", [&](platform::Event&) { ++changes; });
    const auto mouse = std::make_shared<HxButton>(HxButton::makeResource(*patterned(80, 20)));
    const auto touch = std::make_shared<HxButton>(HxButton::makeResource(*patterned(80, 20)), nullptr, HxButton::TOUCH_MODE);
    int touchClicks = 0;
    touch->setCallback([&](platform::Event&) { ++touchClicks; });
    group->addItem(mouse);
    group->addItem(touch);
    advance(500);
    ASSERT_EQ(touch->x(), 25);

    // Aborted: released beside the group, and pressed, left and released on coming back.
    input().press(10, 10);
    input().move(10, 200);
    input().release(10, 200);
    input().press(10, 10);
    input().move(10, 200);
    // Coming back does not revive the press. The group must follow the clicks its buttons accept,
    // not a press and release that merely both landed on one of them.
    input().move(10, 10);
    input().release(10, 10);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(group->getSelectedID(), -1);

    input().tap(1, 30, 10);  // the touch button's tap is its click
    EXPECT_EQ(touchClicks, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(group->getSelectedID(), 1);
    input().click(10, 10);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(group->getSelectedID(), 0);
}

TEST_F(RadioAndGroupTest, ButtonGroupElementHoldsOnlyButtons) {
    addAtlas("", {{"ui/b.png", patterned(80, 20), {}}});
    auto host = std::make_shared<platform::DrawingContainer>();
    // Must exist before read(), because the text element is refused while the group is being read.
    platform::testing::LogCapture log;
    const auto group = std::dynamic_pointer_cast<HxButtonGroup>(
        read("<HxButtonGroup itemNum='9'><HxButton file='ui/b.png'/><HxText textValue='x'/>"
             "<HxRadioBtn file='ui/b.png'/></HxButtonGroup>",
             host));
    ASSERT_TRUE(group);
    EXPECT_TRUE(log.contains("[HxButtonGroup] 按钮组只能添加按钮对象"));
    // The 9 in the element has no effect: three children less the refused text make 2, and
    // parseToXML() writes that real count.
    EXPECT_EQ(group->itemNum(), 2u);
    const std::string xml = group->parseToXML();
    EXPECT_NE(xml.find("itemNum='2' >\n<HxButton"), std::string::npos) << xml;
    EXPECT_NE(xml.find("</HxButtonGroup>\n"), std::string::npos);
    EXPECT_EQ(std::dynamic_pointer_cast<HxButtonGroup>(read(xml, host))->itemNum(), 2u);
}

}  // namespace
}  // namespace halvern::bitmapui::testing
