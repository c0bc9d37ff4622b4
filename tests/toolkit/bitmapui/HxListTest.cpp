// The list: rows, separators and sub-list marks, selection by the pointer and the arrow
// keys through the stage's input, fade-in on the frame clock, and closing on a click
// elsewhere.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/display/Stage.h"
#include "platform/testing/InputInjector.h"
#include "toolkit/bitmapui/HxBitmap.h"
#include "toolkit/bitmapui/HxHoverText.h"
#include "toolkit/bitmapui/HxList.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/HxVBox.h"
#include "toolkit/bitmapui/StyleSettings.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::Value;
using platform::ValueList;

// Each list made by threeRows is put on the fixture's stage, and input() then drives it by stage
// coordinates or by focus. Every list's select listener feeds the same counter, so selects is a
// running total for the whole test.
class HxListTest : public SkinTest {
protected:
    // Three 100 x 20 rows, one pixel apart, on the stage at (0, 0); selections counted.
    std::shared_ptr<HxList> threeRows(std::int32_t selectedColor = -1) {
        auto list = std::make_shared<HxList>();
        list->setFormat(100, 20, 0x111111, 0x222222);
        // The default of -1 stands for no selected colour.
        // KeyboardSelectionHighlightsOnlyWithASelectedColour compares it with a real one.
        list->setSelectedColor(selectedColor);
        for (const char* name : {"a", "b", "c"}) list->addStuff(Value(name), Value(std::string("data-") + name));
        list->addEventListener("select", [this](platform::Event&) { ++selects; });
        stage().addChild(list);
        return list;
    }
    // Gives null when the item is not a text row, while an index past the end throws from at().
    std::shared_ptr<HxHoverText> row(const HxList& list, std::size_t i) {
        return std::dynamic_pointer_cast<HxHoverText>(list.items().at(i));
    }
    // A new injector is built on each call, so a press and its release go through two different
    // injectors and meet in the stage.
    platform::testing::InputInjector input() { return platform::testing::InputInjector(stage()); }
    int selects = 0;
};

TEST_F(HxListTest, ArrowKeysWalkTheRowsAndStopAtTheEnds) {
    const auto list = threeRows();
    // Key input follows the stage's focus, so the list takes it before the first key is sent.
    stage().setFocus(list.get());
    struct Step {
        std::uint32_t key;
        std::int64_t index;
        int selects;
    };
    // Each step holds the state expected after its key. The selects column is a running total: it
    // grows when the index really moves (-1 to 0, 0 to 1, 1 to 2, 2 to 1) and stays put at an end
    // or on another key, giving 4.
    const Step steps[] = {
        {HxList::KEY_UP, -1, 0},   // no selection: up does nothing
        {HxList::KEY_DOWN, 0, 1},  // down without selection takes the first row
        {HxList::KEY_UP, 0, 1},    // already first
        {HxList::KEY_DOWN, 1, 2}, {HxList::KEY_DOWN, 2, 3},
        {HxList::KEY_DOWN, 2, 3},  // already last
        {HxList::KEY_UP, 1, 4},   {65, 1, 4},  // other keys do nothing
    };
    for (const auto& step : steps) {
        input().key(step.key);
        EXPECT_EQ(list->index(), step.index) << "key " << step.key;
        EXPECT_EQ(selects, step.selects) << "key " << step.key;
    }
    // value() gives the second argument of addStuff and lable() the first.
    EXPECT_EQ(list->value().toString(), "data-b");
    EXPECT_EQ(list->lable(), "b");
    // Selecting by key moves the index but leaves no hovered row behind.
    EXPECT_FALSE(list->hovered());
}

TEST_F(HxListTest, KeyboardSelectionHighlightsOnlyWithASelectedColour) {
    const auto plain = threeRows(-1);
    stage().setFocus(plain.get());
    // setHover makes row 0 the current index, so the next down key goes to row 1. The hover look
    // is put on by the separate hover() call below.
    plain->setHover(0);
    row(*plain, 0)->hover();  // hovered by the pointer earlier
    input().key(HxList::KEY_DOWN);
    EXPECT_FALSE(row(*plain, 0)->isHover());  // the previously selected row is un-hovered
    EXPECT_FALSE(row(*plain, 1)->isHover());  // and the new one shows nothing

    // A second list joins the same stage, so focus has to move to it or the keys would still go to
    // the first one.
    const auto marked = threeRows(0x00FF00);
    stage().setFocus(marked.get());
    // The first press takes row 0 from no selection and the second takes row 1. The highlight must
    // move along with the index and not stay on both rows.
    input().key(HxList::KEY_DOWN);
    input().key(HxList::KEY_DOWN);
    EXPECT_FALSE(row(*marked, 0)->isHover());
    EXPECT_TRUE(row(*marked, 1)->isHover());
}

TEST_F(HxListTest, PressAndReleaseOnOneRowSelectsIt) {
    const auto list = threeRows();
    // The rows cover y 0 to 20, 21 to 41 and 42 to 62. A press at 5 is on the first and a release
    // at 26 on the second, so the pair does not count as a click on either.
    input().press(50, 5);
    input().release(50, 26);  // released on the next row
    EXPECT_EQ(list->index(), -1);
    EXPECT_EQ(selects, 0);

    // Both 26 and 30 lie in the second row, so a small slide between press and release still
    // selects.
    input().press(50, 26);
    input().release(50, 30);
    EXPECT_EQ(list->index(), 1);
    EXPECT_EQ(list->value().toString(), "data-b");
    EXPECT_EQ(selects, 1);
    EXPECT_FALSE(list->hovered());
}

TEST_F(HxListTest, PointerMovesHoverOneRowAndReportChanges) {
    const auto list = threeRows();
    int changes = 0;
    list->addEventListener("change", [&](platform::Event&) { ++changes; });
    input().move(50, 5);
    EXPECT_TRUE(row(*list, 0)->isHover());
    // With a step of 21 pixels the third row starts at y 42, so 47 jumps over the second row. The
    // first row has to lose its hover even though the two are not neighbours.
    input().move(50, 47);
    EXPECT_FALSE(row(*list, 0)->isHover());
    EXPECT_TRUE(row(*list, 2)->isHover());
    EXPECT_EQ(list->hovered(), list->items()[2]);
    // Still the third row, yet the count goes from 2 to 3: change is sent for a move over a row,
    // not just for a switch of rows.
    input().move(50, 48);
    EXPECT_EQ(changes, 3);
    // Rows are 100 wide, so x 150 misses them and no change is sent.
    input().move(150, 5);  // off every row
    EXPECT_EQ(changes, 3);
}

TEST_F(HxListTest, SeparatorsTakeSpaceButAreNotItems) {
    addAtlas("ui", {{"ui/line.png", patterned(30, 3), {5, 0, 0, 0}}});
    HxList list;
    list.setFormat(100, 20);
    // The separator skin must be set before separators are added. The bare list below shows that
    // without it they leave no child.
    list.setLineStyle("ui/line.png", "ui");
    list.setLeftPadding(4);
    list.addStuff(Value("a"), Value(1));
    // An empty text and a null label both make a separator. Neither gets an index, so "b" is item
    // 1 although it is child 3 of the box.
    list.addStuff(Value(""), Value());
    list.addStuff(Value(), Value());
    list.addStuff(Value("b"), Value(2));
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.content()->numChildren(), 4);
    EXPECT_DOUBLE_EQ(list.height(), 41);  // 2 x (20 + 1) - 1: separators are left out
    const auto line = std::dynamic_pointer_cast<HxMirrorLoop>(list.content()->getChildAt(1));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->x(), 4);
    // The left padding is taken off the width: 100 - 4 = 96, so the line still ends at the rows'
    // right edge.
    EXPECT_EQ(line->width(), 96);
    // Inside the box the separators do take space. "b" starts at 29 and ends at 49, while height()
    // reports 41.
    EXPECT_EQ(list.content()->getChildAt(3)->y(), 20 + 1 + 3 + 1 + 3 + 1);

    list.removeAllStuff();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.content()->numChildren(), 0);  // separators go too
    EXPECT_EQ(list.height(), 0);

    HxList bare;  // without a separator skin nothing is added
    bare.addStuff(Value(""), Value());
    EXPECT_EQ(bare.content()->numChildren(), 0);
}

TEST_F(HxListTest, AutomaticWidthFollowsTheWidestRow) {
    addAtlas("ui", {{"ui/line.png", patterned(30, 3), {5, 0, 0, 0}}});
    // The minimum lives in the shared style settings and is set before the list measures its first
    // row.
    HxStyle::settings().defaultListMinwidth = 60;
    HxList list;
    // Width 0 asks for automatic width, whereas the height of 24 stays fixed.
    list.setFormat(0, 24);
    list.setLineStyle("ui/line.png", "ui");
    list.addStuff(Value("x"), Value());  // narrower than the minimum: 60 x 20, then reformatted
    EXPECT_EQ(list.blockW(), 60u);
    EXPECT_EQ(list.items()[0]->height(), 24);
    // Added while the list is still 60 wide, so the wide row that follows has to stretch an
    // existing separator as well as the existing "x" row.
    list.addStuff(Value(""), Value());
    const std::string wide(40, 'W');
    list.addStuff(Value(wide), Value());
    const auto w = list.blockW();
    // The exact width depends on the font, so the test checks that it grew past the minimum and
    // that everything shares it.
    EXPECT_GT(w, 60u);
    for (const auto& item : list.items()) EXPECT_EQ(item->width(), w);
    EXPECT_EQ(list.content()->getChildAt(1)->width(), w);
}

TEST_F(HxListTest, RemovingAndPositionsOfItems) {
    addAtlas("ui", {{"ui/arrow.png", patterned(6, 8), {0, 0, 0, 0}}});
    HxList list;
    list.setFormat(100, 20);
    // Data that is itself a list calls for a sub-list mark. A row is not given one afterwards when
    // the skin arrives later, so this row sits in the box directly.
    list.addStuff(Value("early"), Value(ValueList{Value(1)}));  // before the mark skin: no mark
    list.setBitmapStyle("ui/arrow.png", "ui");
    list.addStuff(Value("sub"), Value(ValueList{Value(1)}));
    auto drawing = std::make_shared<platform::DrawingContainer>();
    list.addStuff(Value(drawing), Value(7));
    // A display object used as a row takes its data, written as text, for its name.
    EXPECT_EQ(drawing->name(), "7");
    EXPECT_EQ(list.content()->getChildAt(0), list.items()[0]);
    // A marked row is put into a container with the row first and the mark second. items() still
    // holds the row itself, so box children and items differ here.
    const auto wrapper = list.content()->getChildAt(1);
    ASSERT_NE(wrapper, list.items()[1]);
    const auto mark = std::dynamic_pointer_cast<HxBitmap>(
        std::static_pointer_cast<platform::DisplayContainer>(wrapper)->getChildAt(1));
    ASSERT_TRUE(mark);
    // The 6 x 8 mark is centred in height, (20 - 8) / 2 = 6, and ends 4 pixels before the row's
    // right edge: 90 + 6 = 96.
    EXPECT_EQ(mark->x(), 90);
    EXPECT_EQ(mark->y(), 6);

    EXPECT_EQ(list.getIndex(drawing.get()), 2);
    EXPECT_EQ(list.getIndex(nullptr), -1);
    list.setHover(2);  // not a text row
    EXPECT_EQ(list.index(), -1);
    // Row 1 becomes the selection so that its removal also has to clear the index, the value and
    // the label.
    list.setHover(1);
    // An index past the end is ignored, so the count of 2 below comes from the second call alone.
    list.removeStuffByIndex(9);
    list.removeStuffByIndex(1);  // the wrapper leaves the box with the row
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.content()->numChildren(), 2);
    EXPECT_EQ(list.index(), -1);
    EXPECT_TRUE(list.value().isNull());
    EXPECT_EQ(list.lable(), "");
}

TEST_F(HxListTest, RowsFadeInOneAfterAnother) {
    // The constructor's true turns the fade on, so rows start at alpha 0 and wait for frame ticks.
    auto list = std::make_shared<HxList>(true);
    list->setFormat(100, 20);
    list->drawBackground(0x334455);
    for (const char* name : {"a", "b"}) list->addStuff(Value(name), Value());
    stage().addChild(list);
    EXPECT_EQ(list->items()[0]->alpha(), 0);
    // A row gains 0.2 per tick and is opaque after five. The second row does not start until the
    // first is done, so it is still at 0.
    tick(5);
    EXPECT_NEAR(list->items()[0]->alpha(), 1, 1e-9);
    EXPECT_EQ(list->items()[1]->alpha(), 0);
    tick(2);
    EXPECT_NEAR(list->items()[1]->alpha(), 0.4, 1e-9);
    // Six ticks have now reached the second row, which would make 1.2 at 0.2 each. Alpha stops at
    // 1.
    tick(4);
    EXPECT_NEAR(list->items()[1]->alpha(), 1, 1e-9);
    // Two 20-high rows with a 1-pixel gap end at 41, within the tolerance of 1.
    EXPECT_NEAR(list->getBounds(list.get()).height, 42, 1);  // background down to the last row
}

TEST_F(HxListTest, ClosesOnAClickElsewhere) {
    const auto list = std::make_shared<HxList>();
    list->setFormat(100, 20);
    list->addStuff(Value("a"), Value());
    list->setAutoRemoveByStage(true);
    stage().addChild(list);
    // A click on the list's own row is not a click elsewhere, so the list keeps its parent.
    input().click(50, 5);
    EXPECT_EQ(list->parent(), &stage());
    // This removes the list from the stage. The test's own pointer keeps it alive to be shown
    // again.
    input().click(300, 300);
    EXPECT_EQ(list->parent(), nullptr);
    stage().addChild(list);  // listens again each time it is shown
    input().click(300, 300);
    EXPECT_EQ(list->parent(), nullptr);
}

TEST_F(HxListTest, RowsSurviveLeavingTheStageWithAutomaticRelease) {
    HxStyle::settings().autoRelease = true;
    const auto list = threeRows();
    list->closeAutoDispose();  // kept by its owner, as the selecter keeps its list
    stage().removeChild(*list);
    stage().addChild(list);
    // A selection that works after the round trip shows that the rows and their listeners were not
    // released when the list left the stage.
    input().press(50, 26);
    input().release(50, 26);
    EXPECT_EQ(list->lable(), "b");
}

}  // namespace
}  // namespace halvern::bitmapui::testing
