// Nine-cell rendering of a scale-grid bitmap, checked pixel by pixel on a picture whose
// every pixel has its own colour.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/core/Error.h"
#include "platform/display/DrawingContainer.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/ScaleBitmap.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::Rect;

::testing::AssertionResult nineCells(const platform::PixelBuffer& shown, int lead, int middle, int trail) {
    // One set of spans serves both axes, so it fits only grids whose columns and rows are cut
    // alike. For spans 10, 10, 10 at width 47 the trailing cell starts at 47 - 10 = 37: target 36
    // shows source 10 + 26 % 10 = 16, and target 37 shows source 20.
    return showsPattern(
        shown, [&](int x) { return tiledSource(x, lead, middle, trail, shown.width()); },
        [&](int y) { return tiledSource(y, lead, middle, trail, shown.height()); });
}

TEST(ScaleBitmapTest, CornersKeepTheirPixelsAndTheCentreIsTiled) {
    ScaleBitmap view(patterned(30, 30));
    view.setScale9Grid(Rect{10, 10, 10, 10});
    view.setSize(60, 60);
    ASSERT_EQ(view.bitmapData()->width(), 60);
    ASSERT_EQ(view.bitmapData()->height(), 60);
    EXPECT_TRUE(nineCells(*view.bitmapData(), 10, 10, 10));
    // With a grid the size goes into the rendered buffer itself, so the view is not stretched on
    // top of it.
    EXPECT_EQ(view.scaleX(), 1);

    // The middle spans are 47 - 20 = 27 and 33 - 20 = 13 pixels, so the last tile is cut after 7
    // columns and after 3 rows.
    view.setSize(47, 33);  // a size that is no whole number of tiles
    EXPECT_TRUE(nineCells(*view.bitmapData(), 10, 10, 10));
}

TEST(ScaleBitmapTest, SizeIsRaisedToTheFixedCells) {
    ScaleBitmap view(patterned(30, 30));
    view.setScale9Grid(Rect{10, 10, 10, 10});
    // The fixed columns need 10 + 10 = 20 pixels, so a width of 5 becomes 20 while the height of
    // 100 is taken as asked.
    view.setSize(5, 100);
    const auto& shown = *view.bitmapData();
    ASSERT_EQ(shown.width(), 20);
    ASSERT_EQ(shown.height(), 100);
    // No middle column: the left column, then the right one.
    EXPECT_EQ(shown.getPixel32(9, 0), patternAt(9, 0));
    // With no middle column, target column 10 is the first of the right cells, source column 20.
    EXPECT_EQ(shown.getPixel32(10, 0), patternAt(20, 0));
    // Row 55 lies 45 rows into the middle span, and 45 % 10 = 5 gives source row 15.
    EXPECT_EQ(shown.getPixel32(10, 55), patternAt(20, 10 + 45 % 10));
}

TEST(ScaleBitmapTest, OnlyAChangedSizeSourceOrRenderingRendersAgain) {
    ScaleBitmap view(patterned(30, 30));
    view.setScale9Grid(Rect{10, 10, 10, 10});
    view.setSize(60, 40);
    // Holding the pointer keeps this buffer alive, so a later rendering cannot land at the same
    // address and make the comparisons below pass or fail by chance.
    const auto first = view.bitmapData();
    view.setSize(60, 40);
    EXPECT_EQ(view.bitmapData(), first);
    view.setSize(2, 40);  // raised to 20 x 40: a new size
    EXPECT_NE(view.bitmapData(), first);
    view.setSize(20, 40);
    const auto raised = view.bitmapData();
    EXPECT_EQ(view.bitmapData(), raised);

    // Pixels written into the source or into the shown rendering are redrawn from the source.
    view.getOriginalBitmapData()->setPixel32(15, 15, 0xFF123456u);
    // The size is the one already shown, so only the write to the source at (15, 15) can cause the
    // new buffer.
    view.setSize(20, 40);
    EXPECT_NE(view.bitmapData(), raised);
    // This writes to the shown buffer, not to the source. The next setSize has an unchanged size
    // and must still bring back the source's colour at (0, 0), which the earlier write at (15, 15)
    // did not touch.
    view.bitmapData()->setPixel32(0, 0, 0xFF654321u);
    view.setSize(20, 40);
    EXPECT_EQ(view.bitmapData()->getPixel32(0, 0), patternAt(0, 0));
}

TEST(ScaleBitmapTest, GridOutsideTheImageFailsAndKeepsTheOldRendering) {
    ScaleBitmap view(patterned(30, 30));
    view.setScale9Grid(Rect{10, 10, 10, 10});
    view.setSize(60, 60);
    const auto before = view.bitmapData();
    try {
        // The right edge would be 25 + 10 = 35 in an image 30 wide; the vertical extent, 5 to 15,
        // fits. One axis out of bounds is enough for the error.
        view.setScale9Grid(Rect{25, 5, 10, 10});
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "#001 - The _scale9Grid does not match the original PixelBuffer");
    }
    // The same pointer means that the failed call did not render at all: the grid is checked
    // before the stored grid or the shown buffer changes.
    EXPECT_EQ(view.bitmapData(), before);
    EXPECT_EQ(view.scale9Grid()->x, 10);
    EXPECT_TRUE(nineCells(*view.bitmapData(), 10, 10, 10));
}

TEST(ScaleBitmapTest, NewImageDropsAGridThatNoLongerFits) {
    ScaleBitmap view(patterned(30, 30));
    view.setScale9Grid(Rect{10, 10, 10, 10});
    view.setSize(60, 60);

    // The grid's edges end at 20, inside 40, so it stays. The earlier 60 x 60 is not carried over
    // to the new image, and the right and bottom cells are now 20 pixels instead of 10.
    view.setBitmapData(patterned(40, 40));  // still fits: rendered through it at natural size
    ASSERT_TRUE(view.scale9Grid());
    EXPECT_EQ(view.bitmapData()->width(), 40);
    EXPECT_EQ(view.bitmapData()->getPixel32(39, 39), patternAt(39, 39));

    // Dropping the grid here, rather than throwing as setScale9Grid does, lets a smaller image
    // replace a larger one; it is then shown unsliced.
    view.setBitmapData(patterned(15, 15));  // right edge 20 > 15
    EXPECT_FALSE(view.scale9Grid());
    EXPECT_EQ(view.bitmapData()->width(), 15);
    EXPECT_EQ(view.getOriginalBitmapData()->getPixel32(14, 14), patternAt(14, 14));
}

TEST(ScaleBitmapTest, CellsOfZeroPixelsDrawNothing) {
    // A grid covering the whole image: only the centre cell exists, tiled everywhere.
    ScaleBitmap whole(patterned(30, 30));
    // The four fixed spans are zero, so the tile is the full 30 x 30 picture: column 35 shows 35 %
    // 30 = 5, and (44, 49) shows (14, 19).
    whole.setScale9Grid(Rect{0, 0, 30, 30});
    whole.setSize(45, 50);
    EXPECT_EQ(whole.bitmapData()->getPixel32(35, 0), patternAt(5, 0));
    EXPECT_EQ(whole.bitmapData()->getPixel32(44, 49), patternAt(14, 19));

    // A centre of no width: the middle column stays empty, the rest is whole.
    ScaleBitmap thin(patterned(30, 30));
    // The source columns are 10, 0 and 20 wide. At width 40 the fixed ones take 30, which leaves
    // target columns 10 to 19 with nothing to tile. A tile of width zero must be skipped, as
    // stepping by it would never advance.
    thin.setScale9Grid(Rect{10, 10, 0, 10});
    thin.setSize(40, 40);
    const auto& shown = *thin.bitmapData();
    EXPECT_EQ(shown.getPixel32(15, 15), 0u);
    EXPECT_EQ(shown.getPixel32(15, 0), 0u);
    EXPECT_EQ(shown.getPixel32(9, 9), patternAt(9, 9));
    // Row 39 is in the bottom cells, which start at 40 - 10 = 30 and at source row 20, hence
    // source row 29.
    EXPECT_EQ(shown.getPixel32(20, 39), patternAt(10, 29));  // the right column starts at 40 - 20
}

TEST(ScaleBitmapTest, WithoutAGridTheViewIsScaled) {
    ScaleBitmap view(patterned(30, 20));
    view.setScale9Grid(Rect{10, 5, 10, 10});
    view.setSize(90, 40);
    // The 30 x 20 image comes back at its natural size, and the 90 x 40 the view had turns into
    // scales of 90 / 30 = 3 and 40 / 20 = 2.
    view.setScale9Grid(std::nullopt);  // back to plain scaling, at the size it had
    EXPECT_EQ(view.bitmapData()->width(), 30);
    EXPECT_DOUBLE_EQ(view.scaleX(), 3);
    EXPECT_DOUBLE_EQ(view.scaleY(), 2);
    // Setting the width alone changes scaleX to 60 / 30 = 2 and leaves the height at 40.
    view.setWidth(60);
    EXPECT_DOUBLE_EQ(view.scaleX(), 2);
    EXPECT_DOUBLE_EQ(view.height(), 40);
}

TEST(ScaleBitmapTest, DisposeReleasesOnlyItsOwnBuffers) {
    const auto atlasPicture = patterned(30, 30);
    auto parent = std::make_shared<platform::DrawingContainer>();
    auto view = std::make_shared<ScaleBitmap>(atlasPicture);
    parent->addChild(view);
    // The picture belongs to the caller and may be shown elsewhere, so dispose takes the view out
    // of its parent and lets go of the picture without releasing it.
    view->dispose();
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_FALSE(view->bitmapData());
    ASSERT_FALSE(atlasPicture->released());
    EXPECT_EQ(atlasPicture->getPixel32(29, 29), patternAt(29, 29));
}

TEST(ScaleBitmapTest, TheImageShownFirstIsLeftWholeByRendering) {
    const auto atlasPicture = patterned(30, 30);
    ScaleBitmap view(atlasPicture);
    // Until a grid and size call for a rendering, the view shows the caller's buffer itself, not a
    // copy. Replacing it with a rendering must therefore not release it as though it were an
    // earlier rendering.
    EXPECT_EQ(view.bitmapData(), atlasPicture);
    view.setScale9Grid(Rect{10, 10, 10, 10});
    view.setSize(50, 50);
    EXPECT_NE(view.bitmapData(), atlasPicture);
    ASSERT_FALSE(atlasPicture->released());
    EXPECT_EQ(atlasPicture->getPixel32(29, 29), patternAt(29, 29));
}

TEST(ScaleBitmapTest, ViewsOfOnePictureShareItsCopyUntilOneIsDisposed) {
    const auto atlasPicture = patterned(30, 30);
    ScaleBitmap first(atlasPicture), second(atlasPicture);
    // The source used for rendering is one copy per picture, separate from the picture and common
    // to its views.
    EXPECT_EQ(first.getOriginalBitmapData(), second.getOriginalBitmapData());
    EXPECT_NE(first.getOriginalBitmapData(), atlasPicture);

    // The copy is still in use by the second view, so disposing the first must leave it readable;
    // the rendering below reads each cell from it.
    first.dispose();
    ASSERT_TRUE(second.getOriginalBitmapData());
    ASSERT_FALSE(second.getOriginalBitmapData()->released());
    second.setScale9Grid(Rect{10, 10, 10, 10});
    second.setSize(60, 60);
    EXPECT_TRUE(nineCells(*second.bitmapData(), 10, 10, 10));
}

}  // namespace
}  // namespace halvern::bitmapui::testing
