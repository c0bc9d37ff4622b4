// Components of one skin and size share what is built from it (a window's rendered
// background, the drawings of a mirror box's nine shapes); the pixels are painted when first
// shown, which no dump, export or screenshot can tell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinFixtures.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/TreeDump.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxWindow.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/bitmapui/ScaleBitmap.h"

namespace halvern::bitmapui::testing {
namespace {

class SharedSkinsTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        // The window's cuts are the edges of its centre: columns 10 to 20 and rows 8 to 20 of 30,
        // giving spans 10, 10, 10 and 8, 12, 10. The box has only a leading cut at 7, so its
        // middle is 20 - 7 = 13 and its far side comes from reflection.
        addAtlas("skins", {{"ui/w.png", patterned(30, 30), {10, 8, 20, 20}}, {"ui/box.png", patterned(20, 20), {7, 7, 0, 0}}});
    }
    template <class T>
    std::shared_ptr<T> build(const std::string& xml) {
        // The namespace "skins" makes the file paths resolve in the atlas packed by SetUp, so the
        // skins are there without waiting for a load. The cast gives null if the reader built
        // another type, which the tests check before use.
        const auto document = platform::XmlDocument::parse(xml);
        return std::dynamic_pointer_cast<T>(LayoutReader::getCompoentByXML(document.root(), nullptr, "", "skins"));
    }
    std::shared_ptr<HxWindow> window(int w, int h) {
        return build<HxWindow>("<HxWindow file='ui/w.png' origW='30' origH='30' width='" + std::to_string(w) +
                               "' height='" + std::to_string(h) + "'/>");
    }
    std::shared_ptr<HxMirrorBox> box(int w, int h) {
        return build<HxMirrorBox>("<HxMirrorBox file='ui/box.png' width='" + std::to_string(w) + "' height='" +
                                  std::to_string(h) + "'/>");
    }
};

::testing::AssertionResult showsWindowSkin(const platform::PixelBuffer& shown, int w, int h) {
    // The maps below work from the expected w and h, not from the buffer's size, so a wrong size
    // is reported here instead of as a puzzling pixel mismatch.
    if (shown.width() != w || shown.height() != h) return ::testing::AssertionFailure() << "size " << shown.width() << " x " << shown.height();
    return showsPattern(
        shown, [w](int x) { return tiledSource(x, 10, 10, 10, w); }, [h](int y) { return tiledSource(y, 8, 12, 10, h); });
}

::testing::AssertionResult showsBoxSkin(const HxMirrorBox& box, int w, int h) {
    // The box is made of shapes and has no single buffer to compare, so it is drawn into one
    // first. At width 60, column 30 shows 7 + 23 % 13 = 17, and the last column shows 0, the
    // reflected first one.
    return showsPattern(
        *rendered(box, w, h), [w](int x) { return mirroredSource(x, 7, 13, w); },
        [h](int y) { return mirroredSource(y, 7, 13, h); });
}

TEST_F(SharedSkinsTest, WindowsOfOneSizeShareTheirBackgroundUntilOneIsResized) {
    const auto first = window(100, 80), second = window(100, 80);
    ASSERT_TRUE(first && second);
    auto shared = first->background()->bitmapData();
    EXPECT_EQ(second->background()->bitmapData(), shared);
    // Building the windows and comparing their buffers must not paint; the pixel checks further
    // down are the first to read them.
    EXPECT_TRUE(shared->paintPending());  // nobody has shown it yet

    // A resize must move this window to another buffer and not redraw the common one, or the first
    // window would change with it.
    second->setSize(120, 80);
    const auto own = second->background()->bitmapData();
    EXPECT_NE(own, shared);
    EXPECT_EQ(first->background()->bitmapData(), shared);
    EXPECT_TRUE(showsWindowSkin(*shared, 100, 80));
    EXPECT_TRUE(showsWindowSkin(*own, 120, 80));
    // A size reached by resizing is shared as well: a window built at 120 x 80 finds the buffer
    // the second one already shows.
    EXPECT_EQ(window(120, 80)->background()->bitmapData(), own);

    // Released with the last window that shows it, not before.
    const auto third = window(100, 80);
    // A weak pointer watches the buffer without keeping it alive, and the test drops its own
    // reference so that only the windows' use counts.
    const std::weak_ptr<platform::PixelBuffer> watched = shared;
    shared.reset();
    first->unsetup();
    ASSERT_FALSE(watched.expired());
    EXPECT_FALSE(watched.lock()->released());
    EXPECT_TRUE(showsWindowSkin(*third->background()->bitmapData(), 100, 80));
    third->unsetup();
    // Either outcome will do: the buffer is gone, or something still holds the object but its
    // pixels are released. The expired check comes first because lock() would give null.
    EXPECT_TRUE(watched.expired() || watched.lock()->released());
}

TEST_F(SharedSkinsTest, MirrorBoxesOfOneSizeShareTheirDrawingsUntilOneIsResized) {
    const auto first = box(60, 50), second = box(60, 50);
    ASSERT_TRUE(first && second);
    // The identity of the drawing is compared, not its content, since two equal drawings built
    // separately would also look right.
    const auto drawingOf = [](const HxMirrorBox& b, const char* name) {
        return std::static_pointer_cast<platform::Shape>(b.getChildByName(name))->graphics().drawing();
    };
    for (const char* name : {"_corner_0", "_corner_2", "_border_1", "_bg"}) {
        EXPECT_TRUE(drawingOf(*first, name)) << name;
        EXPECT_EQ(drawingOf(*first, name), drawingOf(*second, name)) << name;
    }
    // Only the middle span grows, from 60 - 14 = 46 to 80 - 14 = 66 columns. The background needs
    // a new drawing, while the 7 x 7 corner can keep the common one.
    second->setSize(80, 50);
    EXPECT_EQ(drawingOf(*first, "_corner_0"), drawingOf(*second, "_corner_0"));  // the corner's size stays
    EXPECT_NE(drawingOf(*first, "_bg"), drawingOf(*second, "_bg"));
    EXPECT_TRUE(showsBoxSkin(*first, 60, 50));
    EXPECT_TRUE(showsBoxSkin(*second, 80, 50));
}

// What a tree dump and the exports show before anything is drawn is what they show after.
TEST_F(SharedSkinsTest, SkinsPaintedWhenFirstShownChangeNoDumpOrExport) {
    auto host = std::make_shared<platform::DrawingContainer>();
    const auto document = platform::XmlDocument::parse(
        "<root><HxWindow name='w' file='ui/w.png' origW='30' origH='30' width='90' height='70'/>"
        "<HxMirrorBox name='b' y='80' file='ui/box.png' width='40' height='30'/></root>");
    std::vector<std::shared_ptr<HxComponent>> built;
    for (const auto& element : document.root().children()) {
        built.push_back(LayoutReader::getCompoentByXML(element, host, "", "skins"));
        host->addChild(built.back());
    }
    // Taken before anything is drawn, so the same buffer can be seen going from pending to
    // painted.
    const auto unpainted = std::static_pointer_cast<HxWindow>(built[0])->background()->bitmapData();
    ASSERT_TRUE(unpainted->paintPending());
    // The dump and the XML are recorded while the paint is still pending; if either one showed
    // that state, the comparison after drawing would differ.
    const std::string dump = platform::dumpTree(*host);
    const std::string xml = built[0]->parseToXML() + built[1]->parseToXML();

    // The box sits at y = 80 and is 30 high, so 110 rows take in both components.
    const auto shot = rendered(*host, 90, 110);
    EXPECT_FALSE(unpainted->paintPending());
    EXPECT_EQ(platform::dumpTree(*host), dump);
    EXPECT_EQ(built[0]->parseToXML() + built[1]->parseToXML(), xml);
    // The point is in the window's centre: column 10 + 35 % 10 = 15 and row 8 + 27 % 12 = 11.
    EXPECT_EQ(shot->getPixel32(45, 35), patternAt(10 + (45 - 10) % 10, 8 + (35 - 8) % 12));
    EXPECT_EQ(shot->getPixel32(89, 69), patternAt(29, 29));
    EXPECT_EQ(shot->getPixel32(39, 80 + 29), patternAt(0, 0));  // the box's bottom-right corner, mirrored both ways
}

}  // namespace
}  // namespace halvern::bitmapui::testing
