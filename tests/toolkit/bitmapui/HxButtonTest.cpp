// The push button: frames cut from one skin, stretching and its limits, the states a user
// drives through the stage's input, slots versus script, touch mode, label images, icon
// placement, sounds, and its element.
#include <fstream>
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "ToolkitTest.h"
#include "platform/core/DynamicObject.h"
#include "platform/core/Error.h"
#include "platform/core/MemberTable.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/host/SoundMixer.h"
#include "platform/io/XmlDocument.h"
#include "platform/testing/InputInjector.h"
#include "platform/testing/LogCapture.h"
#include "toolkit/bitmapui/HxBitmap.h"
#include "toolkit/bitmapui/HxButton.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/analyzer/LanguageAnalyzer.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/manager/LanguageManager.h"
#include "toolkit/manager/SoundManager.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::PointerEvent;
using platform::Value;
using platform::ValueList;

// A host whose member the layout's listener names.
class Host : public platform::DrawingContainer {
public:
    int okCalls = 0;
    // Makes onOk reachable by name, which is how a layout's listener attribute refers to it. The
    // table is built once and extends that of the base class, so inherited members stay reachable.
    static const platform::MemberTable& classMembers() {
        static const auto table = platform::MemberTableOf<Host>("Host", &DrawingContainer::classMembers())
                                      .method("onOk", [](Host& h, const ValueList&) { ++h.okCalls; });
        return table;
    }

protected:
    // Lets a lookup through the base type find this class's table.
    const platform::MemberTable& members() const override { return classMembers(); }
};

class HxButtonTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        // Selected after the base set-up and for every test here, so buttons can play sounds
        // without audible output.
        platform::SoundMixer::select(platform::SoundMixer::Kind::Silent);
    }
    // The host is where a listener name is looked up. The button is not added to it here, so a
    // test that sends input must do that itself. The name "btn" must match the atlas.
    std::shared_ptr<HxButton> build(const std::string& xml, std::shared_ptr<platform::DisplayContainer> host) {
        const auto document = platform::XmlDocument::parse(xml);
        return std::dynamic_pointer_cast<HxButton>(LayoutReader::getCompoentByXML(document.root(), host, "", "btn"));
    }
    // Four 20 x 20 frames from an 80 x 20 skin, on the stage at (0, 0).
    std::shared_ptr<HxButton> onStage(std::uint32_t mode = HxButton::MOUSE_MODE) {
        auto b = std::make_shared<HxButton>(HxButton::makeResource(*patterned(80, 20)), nullptr, mode);
        stage().addChild(b);
        return b;
    }
    // Gives a new injector on every call, so a press and its later release come from different
    // objects; what links them has to live outside the injector.
    platform::testing::InputInjector input() { return platform::testing::InputInjector(stage()); }
    // Writes a small valid sound file: mono 16-bit PCM at 8000 samples a second, with 800 zero
    // bytes, which is 400 samples or 50 ms of silence. The stream closes on return, so the file is
    // complete when the caller gets the path.
    std::string wav(const std::string& name) {
        const auto path = appDir_->file(name);
        std::ofstream out(path, std::ios::binary);
        // Copies the number's bytes in memory order, which matches the little-endian WAV format on
        // little-endian machines.
        const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        // The comma operators fix the order of the writes, and the header fields depend on it. 36
        // + 800 is the size of everything after the first eight bytes.
        out.write("RIFF", 4), u32(36 + 800), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(8000), u32(16000);
        u16(2), u16(16), out.write("data", 4), u32(800), out.write(std::string(800, '\0').data(), 800);
        return path.string();
    }
};

TEST_F(HxButtonTest, FramesAreCutSideBySide) {
    // A width of 82 does not divide by four: the frames stay 20 wide, start at multiples of 20,
    // and the last two columns go unused.
    for (const int width : {80, 82}) {
        const auto frames = HxButton::makeResource(*patterned(width, 20));
        ASSERT_EQ(frames.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(frames[i]->width(), 20);
            EXPECT_EQ(frames[i]->getPixel32(3, 5), patternAt(20 * i + 3, 5)) << i;
        }
    }
    HxButton b(HxButton::makeResource(*patterned(80, 20)));
    EXPECT_EQ(b.width(), 20);
    EXPECT_EQ(b.height(), 20);
    EXPECT_EQ(b.shownFrame(), 0);
}

TEST_F(HxButtonTest, StretchRepeatsTheCutColumnOfEveryFrame) {
    HxButton b(HxButton::makeResource(*patterned(80, 20)));
    // The cut names the column to repeat; 0 means that the axis has no cut.
    b.setCut(8, 0);
    b.setSize(50, 20);
    ASSERT_EQ(b.width(), 50);
    ASSERT_EQ(b.resource()->size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const auto& f = *(*b.resource())[i];
        ASSERT_EQ(f.width(), 50);
        // For a width of 50, columns 0 to 7 stay on the left, column 8 fills the added 30 pixels,
        // and the rest follows shifted by 30, so x = 49 shows column 19. The offset of 20 x i
        // checks that a frame takes nothing from its neighbour.
        EXPECT_TRUE(showsPattern(
            f, [i](int x) { return 20 * i + (x < 8 ? x : x < 38 ? 8 : x - 30); }, [](int y) { return y; }))
            << i;
    }
    // Growing again equals one stretch of the cut frames.
    b.setSize(60, 20);
    // The added width is now 40, counted from the original 20 and not from the 50 of the step
    // before.
    EXPECT_TRUE(showsPattern(
        *(*b.resource())[0], [](int x) { return x < 8 ? x : x < 48 ? 8 : x - 40; }, [](int y) { return y; }));

    // Too narrow: nothing, silently; both axes at once: the one with a cut stretches, the
    // other takes the logical size only.
    platform::testing::LogCapture log;
    // 16 is twice the cut of 8 and is already refused, leaving the width at 60.
    b.setSize(16, 20);
    EXPECT_EQ(b.width(), 60);
    EXPECT_TRUE(log.lines().empty());
    b.setSize(30, 30);
    EXPECT_EQ(std::pair(b.width(), b.height()), std::pair(30.0, 30.0));
    // The frames follow the width, which has a cut, and shrink from 60 to 30. Their height stays
    // at 20 although the button reports 30.
    EXPECT_EQ((*b.resource())[0]->width(), 30);
    EXPECT_EQ((*b.resource())[0]->height(), 20);
}

TEST_F(HxButtonTest, ALargerSizeStretchesBothAxesThatHaveACut) {
    HxButton b(HxButton::makeResource(*patterned(80, 20)));
    b.setCut(8, 6);
    b.setSize(50, 48);
    // The column rule is the same as with a single cut. Down the frame, row 6 fills the added 28
    // rows, so y = 47 shows row 19.
    EXPECT_EQ(std::pair(b.width(), b.height()), std::pair(50.0, 48.0));
    for (int i = 0; i < 4; ++i) {
        const auto& f = *(*b.resource())[i];
        ASSERT_EQ(std::pair(f.width(), f.height()), std::pair(50, 48)) << i;
        EXPECT_TRUE(showsPattern(
            f, [i](int x) { return 20 * i + (x < 8 ? x : x < 38 ? 8 : x - 30); },
            [](int y) { return y < 6 ? y : y < 34 ? 6 : y - 28; }))
            << i;
    }
    // The body must show the new stretched frame; a view still holding the old one would have the
    // wrong size.
    EXPECT_EQ(b.body()->bitmapData(), (*b.resource())[0]);
}

TEST_F(HxButtonTest, ATypeBeyondTheSkinsColumnsCutsOneFramePerColumn) {
    // 80 columns cannot give 5000 frames, so the count is held at 80 frames of one column each.
    const auto frames = HxButton::makeResource(*patterned(80, 20), 5000);
    ASSERT_EQ(frames.size(), 80u);
    EXPECT_EQ(frames[79]->width(), 1);
    EXPECT_EQ(frames[79]->getPixel32(0, 3), patternAt(79, 3));
    HxButton b;
    b.setBitmapData(patterned(80, 20));
    b.setType(5000);  // cut again from the kept skin
    EXPECT_EQ(b.resource()->size(), 80u);
    // The property keeps the requested number although just 80 frames exist.
    EXPECT_EQ(b.type(), 5000u);  // exported as it was read
}

TEST_F(HxButtonTest, SkinsOfOneOrTwoFramesClick) {
    // From the 40 x 20 skin this makes one frame 40 wide or two frames 20 wide, and the pointer at
    // (5, 5) is inside the button either way.
    for (const std::uint32_t type : {1u, 2u}) {
        auto b = std::make_shared<HxButton>(HxButton::makeResource(*patterned(40, 20), type));
        stage().addChild(b);
        int clicks = 0;
        b->setCallback([&](platform::Event&) { ++clicks; });
        input().move(5, 5);
        input().press(5, 5);
        // The pressed state is reached even though the skin has no third frame to show for it.
        EXPECT_EQ(b->state(), 2) << type;
        input().release(5, 5);
        EXPECT_EQ(clicks, 1) << type;
        EXPECT_EQ(b->shownFrame(), 0) << type;
        // Press, leave, come back, release: still no click.
        input().press(5, 5);
        input().move(60, 60);
        input().move(5, 5);
        input().release(5, 5);
        EXPECT_EQ(clicks, 1) << type;
        // Clears the place for the next button, which is put at the same position.
        stage().removeChild(*b);
    }
}

TEST_F(HxButtonTest, VerticalStretchBelowItsLimitIsLogged) {
    HxButton b(HxButton::makeResource(*patterned(80, 20)));
    b.setCut(0, 6);
    platform::testing::LogCapture log;
    // 12 is twice the cut of 6 and is refused, as on the other axis, but here the refusal is
    // logged. The height stays at 20.
    b.setSize(20, 12);
    EXPECT_TRUE(log.contains("[HxButton] button尺寸纵向无法再缩小"));
    EXPECT_EQ(b.height(), 20);
    // A refused size does not block a later valid one; the fourth frame is checked to show that
    // the stretch reaches the end of the list.
    b.setSize(20, 40);
    EXPECT_EQ((*b.resource())[3]->height(), 40);
}

TEST_F(HxButtonTest, StatesFollowThePointerAndOnlyAPressedClickCounts) {
    const auto b = onStage();
    // All the callbacks write to one list, so the comparisons below check their order as well as
    // their number.
    std::vector<std::string> calls;
    b->addEventListener(PointerEvent::MOUSE_DOWN, [&](platform::Event&) { calls.push_back("down"); });
    b->addEventListener(PointerEvent::MOUSE_UP, [&](platform::Event&) { calls.push_back("up"); });
    b->setCallback([&](platform::Event&) { calls.push_back("click"); });
    auto caller = std::make_shared<platform::DynamicObject>();
    caller->set("go", Value([&](const ValueList&) { calls.push_back("script"); }));
    HxComponent::setCmdCaller(caller);
    b->setScript("go");
    int bubbled = 0;
    // Listens above the button, so it would count any click that travelled on to the stage.
    stage().addEventListener(PointerEvent::CLICK, [&](platform::Event&) { ++bubbled; });

    input().move(10, 10);
    EXPECT_EQ(b->shownFrame(), 1);
    input().press(10, 10);
    EXPECT_EQ(b->shownFrame(), 2);
    input().release(10, 10);
    // The callback runs before the script, and both come after the release.
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "click", "script"}));
    // After the release the normal frame is shown, although the pointer has not left the button.
    EXPECT_EQ(b->shownFrame(), 0);
    EXPECT_EQ(bubbled, 0);  // stopped at the button

    // Press, leave, come back, release: no click.
    calls.clear();
    input().press(10, 10);
    input().move(50, 50);
    // Leaving while pressed returns to the normal frame at once.
    EXPECT_EQ(b->shownFrame(), 0);
    input().move(10, 10);
    input().release(10, 10);
    // The release is still reported on coming back, but leaving has cancelled the press, so
    // neither the callback nor the script runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));

    b->setEnabled(false);
    // Disabling shows the fourth frame straight away, without waiting for input.
    EXPECT_EQ(b->shownFrame(), 3);
    calls.clear();
    input().click(10, 10);
    EXPECT_TRUE(calls.empty());
}

// In touch mode a tap reaches the callback once, and the mouse-down listener stays silent.
TEST_F(HxButtonTest, TouchTapIsReleaseThenClick) {
    const auto b = onStage(HxButton::TOUCH_MODE);
    std::vector<std::string> calls;
    b->addEventListener(PointerEvent::MOUSE_DOWN, [&](platform::Event&) { calls.push_back("mouse"); });
    b->setCallback([&](platform::Event&) { calls.push_back("click"); });
    input().tap(1, 10, 10);
    EXPECT_EQ(calls, (std::vector<std::string>{"click"}));
    EXPECT_EQ(b->shownFrame(), 0);
}

TEST_F(HxButtonTest, LayoutListenerAndALaterClickListener) {
    addAtlas("btn", {{"ui/b.png", patterned(80, 20), {0, 0, 0, 0}}});
    auto host = std::make_shared<Host>();
    stage().addChild(host);
    const auto b = build("<HxButton file='ui/b.png' listener='onOk' lable='OK' width='60' height='20' cutx='8'/>", host);
    ASSERT_TRUE(b);
    // Building the button does not attach it; without this the clicks sent through the stage would
    // not reach it.
    host->addChild(b);
    // The atlas's cut values (none) replace the layout's: the size changes, the frames do not.
    EXPECT_EQ(b->width(), 60);
    EXPECT_EQ((*b->resource())[0]->width(), 20);
    // The click arrives at the host's member through the name given in the layout.
    input().click(10, 10);
    EXPECT_EQ(host->okCalls, 1);

    int replaced = 0;
    // A button has a single click handler: adding a listener for the click replaces the one from
    // the layout, so okCalls stays at 1 below.
    b->addEventListener(PointerEvent::CLICK, [&](platform::Event&) { ++replaced; });
    EXPECT_TRUE(b->hasEventListener(PointerEvent::CLICK));
    input().click(10, 10);
    EXPECT_EQ(host->okCalls, 1);
    EXPECT_EQ(replaced, 1);

    platform::testing::LogCapture log;
    build("<HxButton file='ui/b.png' listener='missing'/>", host);
    // An unknown name is logged together with the host's class name, which comes from its member
    // table.
    EXPECT_TRUE(log.contains("[HxComponent] 未在[object Host]中发现所需要的按钮响应函数missing"));
}

TEST_F(HxButtonTest, ExportsAndReadsBack) {
    addAtlas("btn", {{"ui/b.png", patterned(80, 20), {8, 0, 0, 0}}});
    auto host = std::make_shared<Host>();
    const auto b = build("<HxButton file='ui/b.png' lable='it&apos;s' width='50' height='20' overTip='[t]b'/>", host);
    const std::string xml = b->parseToXML();
    // The element names no cut and no type: the cut of 8 comes from the atlas entry and the type
    // of 4 is the default. The comparison starts at the label, so the attributes before it are not
    // fixed here.
    EXPECT_NE(xml.find("lable='it&apos;s' labelID='' script='' soundDown='' soundOver='' icon='' width='50' "
                       "height='20' cutx='8' cuty='0' type='4' overTip='[t]b' listener='' file='ui/b.png' />\n"),
              std::string::npos)
        << xml;
    // Reading the export and writing it again must give the same text, so nothing may change on
    // the way through.
    EXPECT_EQ(build(xml, host)->parseToXML(), xml);
}

TEST_F(HxButtonTest, LabelImagesFollowTheState) {
    const auto b = onStage();
    b->setSize(80, 20);
    b->setLable("Hi");
    // Four colours are too many. The call throws before it touches the label, so the text is still
    // there afterwards.
    EXPECT_THROW(b->cacheLable({1, 2, 3, 4}), platform::Error);
    EXPECT_EQ(b->lable(), "Hi");

    b->cacheLable({0xff0000, 0x00ff00});
    // Two colours make three images, and the text label is emptied because the images take its
    // place.
    ASSERT_EQ(b->lableImages().size(), 3u);
    EXPECT_EQ(b->lable(), "");
    // The same view is kept throughout while its image changes: index 0 at rest, 1 under the
    // pointer, 2 while pressed.
    const auto& view = b->lableCache();
    EXPECT_EQ(view->bitmapData(), b->lableImages()[0]);
    input().move(10, 10);
    EXPECT_EQ(view->bitmapData(), b->lableImages()[1]);
    input().press(10, 10);
    EXPECT_EQ(view->bitmapData(), b->lableImages()[2]);
}

TEST_F(HxButtonTest, AKeyWithoutTranslationShowsTheLayoutsText) {
    analyzer::LanguageAnalyzer language;
    // One key and its text per line, separated by a colon.
    language.analyze(Value("known:好\n"));
    // Must come before the buttons are built, since they look their keys up in these shared
    // translations.
    manager::LanguageManager::setup(language);
    addAtlas("btn", {{"ui/b.png", patterned(80, 20), {}}});
    auto host = std::make_shared<Host>();
    const struct {
        const char* attributes;
        const char* shown;
    } cases[] = {
        {"lable='OK' labelID='known'", "好"},
        {"lable='OK' labelID='missing'", "OK"},
        {"labelID='missing'", "missing"},  // no text to fall back to: the key
    };
    // The order of choice is the translation, then the layout's text, then the key itself.
    for (const auto& c : cases) {
        const auto b = build(std::string("<HxButton file='ui/b.png' ") + c.attributes + "/>", host);
        ASSERT_TRUE(b && b->lableText()) << c.attributes;
        EXPECT_EQ(b->lable(), c.shown) << c.attributes;
    }
    // Set in code the same way; a new key without translation does not keep the old one's.
    HxButton b(HxButton::makeResource(*patterned(80, 20)));
    b.setLabelID("known");
    // The second key has no translation and no layout text exists, so the key is shown rather than
    // the text found for "known".
    b.setLabelID("other");
    EXPECT_EQ(b.lable(), "other");
}

TEST_F(HxButtonTest, IconsArePlacedOnTheFinishedButton) {
    // An icon from the atlas, named before the button's skin: centred on the button as
    // stretched to its size, not on a button of no size.
    addAtlas("btn", {{"ui/b.png", patterned(80, 20), {8, 0, 0, 0}}, {"ui/i.png", patterned(10, 10), {}}});
    auto host = std::make_shared<Host>();
    // The size is given after the icon in the element, yet the icon must end up centred on the
    // final size: (60 - 10) / 2 = 25 and (20 - 10) / 2 = 5.
    const auto bare = build("<HxButton file='ui/b.png' icon='ui/i.png' width='60' height='20'/>", host);
    ASSERT_TRUE(bare && bare->iconBitmap());
    EXPECT_EQ(bare->width(), 60);
    EXPECT_EQ(std::pair(bare->iconBitmap()->x(), bare->iconBitmap()->y()), std::pair(25.0, 5.0));
    EXPECT_EQ(bare->iconBitmap()->parent(), bare.get());

    // An icon file that arrives after the button was laid out: placed beside the label.
    writePng("ui/file_icon.png", *patterned(10, 10));
    const auto labelled = build("<HxButton file='ui/b.png' icon='ui/file_icon.png' lable='OK'/>", host);
    ASSERT_TRUE(labelled && labelled->iconBitmap());
    // The icon view exists at once but stays empty until its file has loaded; its position is not
    // final before that.
    waitFor([&] { return labelled->iconBitmap()->bitmapData() != nullptr; });
    const auto& label = *labelled->lableText();
    const auto iconX = static_cast<std::int32_t>(labelled->iconBitmap()->x());
    // Icon and label are centred as one block on the 20-pixel button. The label's width is cut to
    // a whole number first, and the shift rounds down even below zero: a label 15 wide gives -5 >>
    // 1 = -3.
    EXPECT_EQ(iconX, (20 - 10 - static_cast<std::int32_t>(label.width())) >> 1);
    EXPECT_EQ(label.x(), iconX + 10);
}

TEST_F(HxButtonTest, IconAndLabelAreCentredTogether) {
    addAtlas("btn", {{"ui/b.png", patterned(80, 20), {}}, {"ui/i.png", patterned(10, 10), {}}});
    auto host = std::make_shared<Host>();
    const auto b = build("<HxButton file='ui/b.png' icon='ui/i.png' lable='OK'/>", host);
    ASSERT_TRUE(b->iconBitmap());
    const auto& label = *b->lableText();
    const auto iconX = static_cast<std::int32_t>(b->iconBitmap()->x());
    EXPECT_EQ(iconX, (20 - 10 - static_cast<std::int32_t>(label.width())) >> 1);
    // The label starts directly at the icon's right edge, with no gap.
    EXPECT_EQ(label.x(), iconX + 10);
    // The icon is centred vertically by itself: (20 - 10) >> 1 = 5.
    EXPECT_EQ(b->iconBitmap()->y(), (static_cast<std::int32_t>(b->height()) - 10) >> 1);
    EXPECT_EQ(b->icon(), "ui/i.png");
}

TEST_F(HxButtonTest, SoundsPlayOncePerHoverAndPress) {
    const auto b = onStage();
    // Real files are written because the sounds are named by path.
    const auto over = wav("over.wav"), down = wav("down.wav");
    b->setSounds(over, down);
    auto& sounds = manager::SoundManager::me();
    input().move(5, 5);
    // Each play is recognised by the sound object it creates, so an unchanged object means nothing
    // was played again.
    const auto firstHover = sounds.soundOf(over);
    ASSERT_TRUE(firstHover);
    input().move(15, 15);  // still over: no new sound
    EXPECT_EQ(sounds.soundOf(over), firstHover);
    // Hovering must not start the press sound.
    EXPECT_FALSE(sounds.soundOf(down));
    input().press(15, 15);
    const auto firstPress = sounds.soundOf(down);
    ASSERT_TRUE(firstPress);
    input().release(15, 15);
    // The release plays neither sound, so both objects stay as they were.
    EXPECT_EQ(sounds.soundOf(down), firstPress);
    EXPECT_EQ(sounds.soundOf(over), firstHover);
    // Leaving re-arms the hover sound, and the next entry plays it as a new object.
    input().move(50, 50);
    input().move(5, 5);
    EXPECT_NE(sounds.soundOf(over), firstHover);
    // The manager is shared by the whole program, so sounds left playing would reach into later
    // tests.
    sounds.stopAll();
}

}  // namespace
}  // namespace halvern::bitmapui::testing
