/*
 * Checks that a stage knows which area has to be redrawn after a change. The main test renders a
 * scene, applies a change, redraws just the damaged rectangle over the old frame and compares the
 * result with a full render of a second scene that got the same change. Damage that is too small
 * therefore shows up as stale pixels, and damage that is too large is caught by an area limit. The
 * other tests cover writes from worker threads, changes that must cost nothing, and the reuse of
 * cached images. takeDamage returns the collected area and clears it, so it is called once before
 * the change under test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "DisplayTestSupport.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/TextField.h"
#include "platform/core/EventLoop.h"
#include "platform/gfx/GlowFilter.h"
#include "platform/gfx/PixelRect.h"

namespace platform::testing {
namespace {

constexpr int kWidth = 200, kHeight = 100;

// The rectangle is drawn from the shape's own origin and then placed with x and y, so a move
// changes the transform and not the drawing. A line width of 0 leaves the outline out.
std::shared_ptr<Shape> box(std::uint32_t rgb, double x, double y, double w, double h, double line = 0) {
    auto s = std::make_shared<Shape>();
    // Set before drawRect so that the outline is in force when the rectangle is drawn.
    if (line > 0) s->graphics().lineStyle(line, 0x000000);
    s->graphics().beginFill(rgb);
    s->graphics().drawRect(0, 0, w, h);
    s->setX(x);
    s->setY(y);
    return s;
}

GlowFilter glow(double blur) {
    GlowFilter g;
    g.color = 0x00FFFF;
    g.blurX = g.blurY = blur;
    return g;
}

// A small stage with one of everything the damage must follow, found again by name.
struct Scene {
    Stage stage{kWidth, kHeight};
    std::shared_ptr<Shape> plain, stroked, glowing;
    std::shared_ptr<DrawingContainer> group, inner, cached;
    std::shared_ptr<Shape> nested, cachedChild;
    std::shared_ptr<Bitmap> picture;
    // Shown by picture, pixelsFill and cachedPicture, so a single write has to damage three
    // places.
    std::shared_ptr<PixelBuffer> pixels;
    std::shared_ptr<TextField> label;
    std::shared_ptr<PixelBuffer> pattern;  // an image fill
    std::shared_ptr<Shape> patterned;
    // More views of pixels: an image fill, and a bitmap inside the cached subtree.
    std::shared_ptr<Shape> pixelsFill;
    std::shared_ptr<Bitmap> cachedPicture;
    std::shared_ptr<Shape> patternTwin;  // shows the drawing of patterned

    Scene() {
        stage.setColor(0xF0F0F0);
        plain = box(0xFF0000, 10, 10, 20, 15);
        stroked = box(0x00FF00, 40, 12, 18, 18, 5);
        glowing = box(0x0000FF, 70, 60, 12, 12);
        glowing->setFilters({glow(6)});
        group = std::make_shared<DrawingContainer>();
        group->setX(120);
        group->setY(30);
        // The rotation here and the scale of inner make the bounds of nested depend on a chain of
        // transforms, not on an offset alone.
        group->setRotation(20);
        inner = std::make_shared<DrawingContainer>();
        inner->setScaleX(1.5);
        nested = box(0xFF00FF, 5, 5, 14, 9, 2);
        inner->addChild(nested);
        group->addChild(inner);
        cached = std::make_shared<DrawingContainer>();
        cached->setCacheAsBitmap(true);
        // The half pixel gives the cached subtree a fractional device position, which the change
        // to 150.75 alters without leaving the pixel.
        cached->setX(150.5);
        cached->setY(70);
        cachedChild = box(0x808000, 0, 0, 16, 12);
        cached->addChild(cachedChild);
        pixels = std::make_shared<PixelBuffer>(12, 8, true, 0xFF202020);
        picture = std::make_shared<Bitmap>(pixels);
        picture->setX(15);
        picture->setY(60);
        label = std::make_shared<TextField>();
        label->setX(100);
        label->setY(5);
        label->setWidth(60);
        label->setHeight(20);
        label->setText("damage");
        pattern = std::make_shared<PixelBuffer>(4, 4, true, 0xFF4080C0);
        patterned = std::make_shared<Shape>();
        patterned->graphics().beginBitmapFill(pattern);
        patterned->graphics().drawRect(0, 0, 14, 10);
        patterned->setX(40);
        patterned->setY(75);
        pixelsFill = std::make_shared<Shape>();
        // Scaled by 2, the 12 by 8 buffer covers 24 by 16, so the 20 by 14 rectangle shows part of
        // it and one buffer pixel becomes a block of four.
        pixelsFill->graphics().beginBitmapFill(pixels, Matrix::scaling(2, 2));
        pixelsFill->graphics().drawRect(0, 0, 20, 14);
        pixelsFill->setX(172);
        pixelsFill->setY(40);
        cachedPicture = std::make_shared<Bitmap>(pixels);
        cachedPicture->setY(14);
        cached->addChild(cachedPicture);
        patternTwin = std::make_shared<Shape>();
        // Both shapes now show the same drawing. The later changes draw on one of them or clear
        // the other, to find out whether the damage stays right when a drawing is shared.
        patternTwin->graphics().setDrawing(patterned->graphics().drawing());
        patternTwin->setX(58);
        patternTwin->setY(78);
        // The order of this list is the stacking order on the stage. The element type is spelled
        // out because the pointers have different types and could not be deduced as one.
        for (auto o : std::initializer_list<std::shared_ptr<DisplayObject>>{plain, stroked, glowing, group, cached,
                                                                            picture, label, patterned, pixelsFill,
                                                                            patternTwin})
            stage.addChild(o);
    }
};

// A change is applied to two separate scenes, so it must reach its objects through the Scene it is
// given and do the same thing both times.
struct Change {
    const char* name;
    std::function<void(Scene&)> apply;
    // When true, the damaged area must stay below a quarter of the target. Changes with distant
    // views or of the whole stage are exempt.
    bool local;  // touches a small part of the stage only
};

const Change kChanges[] = {
    {"nothing", [](Scene&) {}, true},
    {"move", [](Scene& s) { s.plain->setX(14.25); }, true},
    {"move a stroked shape", [](Scene& s) { s.stroked->setY(40); }, true},
    {"hide", [](Scene& s) { s.stroked->setVisible(false); }, true},
    {"show again", [](Scene& s) { s.plain->setVisible(false); s.plain->setVisible(true); s.plain->setY(30); }, true},
    {"alpha", [](Scene& s) { s.plain->setAlpha(0.4); }, true},
    {"colour transform", [](Scene& s) { s.stroked->setColorTransform(ColorTransform::tint(0x336699)); }, true},
    {"child added", [](Scene& s) { s.inner->addChild(box(0x00FFFF, 20, 0, 6, 6)); }, true},
    {"child removed", [](Scene& s) { s.inner->removeChild(*s.nested); }, true},
    {"children swapped", [](Scene& s) { s.stage.swapChildren(*s.plain, *s.stroked); }, true},
    {"text edit", [](Scene& s) { s.label->replaceText(0, 2, "WW"); }, true},
    {"text box grows", [](Scene& s) { s.label->setWidth(90); }, true},
    // The views of pixels lie far apart, and the damage is one rectangle around them.
    {"pixel write to a buffer with three views", [](Scene& s) { s.pixels->fillRect({2, 2, 4, 3}, 0xFFFFFF00); }, false},
    {"pixel writes on a worker thread",
     [](Scene& s) {
         // The thread is joined inside the change, so the writes are finished before the damage is
         // taken. It touches pixel buffers and no display objects.
         std::thread([&s] {
             s.pixels->setPixel32(0, 0, 0xFF00FFFF);
             s.pattern->fillRect({0, 0, 2, 2}, 0xFFFFFFFF);
         }).join();
     },
     false},
    {"one view of a shared buffer dropped, then a write",
     [](Scene& s) { s.cachedPicture->setBitmapData(nullptr); s.pixels->setPixel32(11, 7, 0xFFFF00FF); }, false},
    {"image fill pixel write", [](Scene& s) { s.pattern->setPixel32(1, 1, 0xFFFF0000); }, true},
    {"one of two shapes showing a drawing draws on", [](Scene& s) { s.patternTwin->graphics().drawRect(14, 0, 4, 12); }, true},
    {"the other one cleared", [](Scene& s) { s.patterned->graphics().clear(); }, true},
    {"bitmap buffer released", [](Scene& s) { s.pixels->release(); }, false},
    {"bitmap data replaced", [](Scene& s) { s.picture->setBitmapData(std::make_shared<PixelBuffer>(4, 4, true, 0xFF00FF00)); }, true},
    {"filter change", [](Scene& s) { s.glowing->setFilters({glow(12)}); }, true},
    {"filter removed", [](Scene& s) { s.glowing->setFilters({}); }, true},
    {"glowing object moved", [](Scene& s) { s.glowing->setX(90); }, true},
    {"nested transforms", [](Scene& s) { s.inner->setRotation(-35); s.nested->setScaleY(2); }, true},
    {"redrawn shape", [](Scene& s) { s.nested->graphics().clear(); s.nested->graphics().beginFill(0x111111); s.nested->graphics().drawCircle(0, 0, 9); }, true},
    {"drawing grown after its bounds were kept", [](Scene& s) { s.plain->graphics().drawRect(15, 10, 20, 12); }, true},
    {"drawing grown deep in a turned group", [](Scene& s) { s.nested->graphics().drawRect(10, 8, 22, 10); }, true},
    {"cached subtree's drawing grown", [](Scene& s) { s.cachedChild->graphics().drawRect(10, 0, 20, 6); }, true},
    {"child of a glowing parent", [](Scene& s) { s.group->setFilters({glow(5)}); }, true},
    {"cached subtree moved", [](Scene& s) { s.cached->setX(140.5); }, true},
    {"cached subtree moved within a pixel", [](Scene& s) { s.cached->setX(150.75); }, true},
    {"cached subtree's child changed", [](Scene& s) { s.cachedChild->setAlpha(0.5); }, true},
    {"cached subtree scaled", [](Scene& s) { s.cached->setScaleX(1.3); }, true},
    {"stage colour", [](Scene& s) { s.stage.setColor(0x101010); }, false},
};

PixelRect whole() { return {0, 0, kWidth, kHeight}; }

class DamageTest : public ManualClockTest {};

// The loops use the size of a, so both buffers must have the same dimensions. The text is filled
// in just for the first difference and stays untouched when the images match.
bool samePixels(const PixelBuffer& a, const PixelBuffer& b, std::string& where) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.getPixel32(x, y) != b.getPixel32(x, y)) {
                char text[80];
                std::snprintf(text, sizeof text, "%d,%d (%08x vs %08x)", x, y, a.getPixel32(x, y), b.getPixel32(x, y));
                where = text;
                return false;
            }
        }
    }
    return true;
}

// After any change, drawing only the damage over the last frame gives exactly the pixels
// of a whole render of a scene built in the changed state (no cached images carried over).
TEST_F(DamageTest, DamagedFramesAreThePixelsOfAWholeRender) {
    // The second scale puts object edges between device pixels, where rounding the damage inwards
    // would leave a stale border.
    for (double scale : {1.0, 1.5}) {
        const Matrix toTarget = Matrix::scaling(scale, scale);
        // At scale 1.5 the target is 300 by 150 pixels.
        const PixelRect target{0, 0, int(kWidth * scale), int(kHeight * scale)};
        for (const Change& change : kChanges) {
            SCOPED_TRACE(std::string(change.name) + " at scale " + std::to_string(scale));
            // Built anew for each change, so neither damage nor cached images carry over from the
            // one before.
            Scene scene;
            PixelBuffer shown(target.width, target.height, false, 0xFF000000);
            Renderer().renderStage(scene.stage, shown, toTarget);
            // Discards the damage from building the scene. Otherwise the next call would also
            // return that area, and missing damage could go unnoticed.
            scene.stage.takeDamage(toTarget, target);

            change.apply(scene);
            std::optional<PixelRect> damage = scene.stage.takeDamage(toTarget, target);
            // Draws over the frame already in shown. Pixels outside the rectangle keep their old
            // values, so an area missing from the damage differs from the full render.
            if (damage) Renderer().renderStage(scene.stage, shown, toTarget, *damage);
            // At scale 1 the limit is 200 * 100 / 4 = 5000 pixels, at 1.5 it is 11250. Without
            // this check, damaging the whole stage for any change would pass.
            if (change.local && damage) { EXPECT_LT(damage->width * damage->height, target.width * target.height / 4); }

            // The reference has not been rendered before the change, so its result cannot depend
            // on an image cached in the old state.
            Scene fresh;
            change.apply(fresh);
            PixelBuffer full(target.width, target.height, false, 0xFF000000);
            Renderer().renderStage(fresh.stage, full, toTarget);
            std::string where;
            EXPECT_TRUE(samePixels(shown, full, where)) << "first difference at " << where;
            // Taking the damage must have emptied it, and rendering must not create new damage.
            EXPECT_FALSE(scene.stage.hasDamage());
        }
    }
}

// A write announced from a worker reaches the event loop safely: frames that had stopped for
// want of damage start again, as a window's do, and the write is damage.
TEST_F(DamageTest, PixelWritesOnAWorkerWakeTheFrames) {
    Scene scene;
    EventLoop& loop = EventLoop::get();
    // The second function tells the loop whether a frame is wanted. With no damage it returns
    // false and the frames can stop.
    const ListenerId window = loop.addFrameListener([] {}, [&scene] { return scene.stage.hasDamage(); });
    // The new scene is damaged from being built; clearing that lets the frames come to rest.
    scene.stage.takeDamage({}, whole());
    loop.advance(200);
    // The rest of the test means something only if the frames have really stopped, so it ends here
    // otherwise.
    ASSERT_FALSE(loop.nextFrameDue());

    std::thread([&scene] { scene.pattern->setPixel32(3, 3, 0xFFFFFFFF); }).join();
    // The write was made on another thread, so the loop has to run until the news arrives and a
    // frame is due. The limit of 5000 keeps a lost wake-up from hanging the test.
    EXPECT_TRUE(loop.runUntil([&loop] { return loop.nextFrameDue().has_value(); }, 5000));
    const auto damage = scene.stage.takeDamage({}, whole());
    ASSERT_TRUE(damage);
    // The patterned shape starts at x 40 and is 14 wide, so the damage must reach from 40 or less
    // to 54 or more. Its twin shows the same buffer further right and may widen the area.
    EXPECT_LE(damage->x, 40);
    EXPECT_GE(damage->right(), 54);
    // Both the listener's condition and the scene are local to this test, while the loop is
    // shared, so the listener is removed before the scene is destroyed.
    loop.removeFrameListener(window);
}

// Changes while off the stage and equal values cost nothing; putting an object on the
// stage or taking it off damages its area.
TEST_F(DamageTest, OnlyRealChangesOnTheStageDamage) {
    Scene scene;
    scene.stage.takeDamage({}, whole());
    // Setting the present value again must not count as a change. The same holds for the alpha and
    // for the buffer that the picture already shows.
    scene.plain->setX(scene.plain->x());
    scene.plain->setAlpha(1);
    scene.picture->setBitmapData(scene.pixels);
    EXPECT_FALSE(scene.stage.hasDamage());

    auto loose = box(0x000000, 0, 0, 10, 10);
    loose->setX(50);
    // Extends the drawing to 30 by 30 while the shape has no parent, so nothing on the stage is
    // affected yet.
    loose->graphics().drawRect(0, 0, 30, 30);
    EXPECT_FALSE(scene.stage.hasDamage());
    scene.stage.addChild(loose);
    auto added = scene.stage.takeDamage({}, whole());
    ASSERT_TRUE(added);
    // At x 50 and with a width of 30 the shape covers 50 to 80. The damage may have a small margin
    // around it, but its width has to stay below 50.
    EXPECT_LE(added->x, 50);
    EXPECT_GE(added->right(), 80);
    EXPECT_LT(added->width, 50);

    scene.stage.removeChild(*loose);
    // Moving the shape after its removal must not shift the damage: what needs redrawing is the
    // place where it was last shown, so both rectangles are equal.
    loose->setX(0);  // off the stage now
    auto removed = scene.stage.takeDamage({}, whole());
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, *added);
    EXPECT_FALSE(scene.stage.hasDamage());
}

// Counts how often its own drawing is asked for.
class CountingShape : public Shape {
public:
    // Counts a real drawing of the content and then lets Shape do the work. Showing a cached image
    // does not come through here, so the counter tells the two apart.
    void renderContent(cairo_t* cr, double alpha, bool smoothing) const override {
        ++draws;
        Shape::renderContent(cr, alpha, smoothing);
    }
    // Mutable because renderContent is const.
    mutable int draws = 0;
};

// A subtree with cacheAsBitmap or a filter is drawn once and shown from its image until
// it or its device transform changes; moving it by whole pixels reuses the image.
TEST_F(DamageTest, CachedSubtreesAreDrawnOnlyWhenTheyChange) {
    struct Case {
        const char* name;
        std::function<void(DrawingContainer&)> cache;
    } cases[] = {
        {"cacheAsBitmap", [](DrawingContainer& s) { s.setCacheAsBitmap(true); }},
        {"glow", [](DrawingContainer& s) { s.setFilters({glow(4)}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage(kWidth, kHeight);
        auto holder = std::make_shared<DrawingContainer>();
        auto content = std::make_shared<CountingShape>();
        content->graphics().beginFill(0x336699);
        content->graphics().drawRect(0, 0, 30, 20);
        holder->addChild(content);
        c.cache(*holder);
        stage.addChild(holder);
        PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
        // One renderer and one stage serve the whole case, so images can be reused from one render
        // to the next.
        Renderer renderer;
        // Applies a change, renders, and returns the total so far. The expected numbers below are
        // therefore running totals: the same number twice means that the image was reused.
        auto drawsAfter = [&](const std::function<void()>& change) {
            change();
            renderer.renderStage(stage, target);
            return content->draws;
        };
        EXPECT_EQ(drawsAfter([] {}), 1);
        EXPECT_EQ(drawsAfter([] {}), 1);
        // A move from 0 to 40 is a whole number of pixels, and the alpha can be applied when the
        // image is shown, so the content is not drawn again.
        EXPECT_EQ(drawsAfter([&] { holder->setX(40); holder->setAlpha(0.5); }), 1);
        // A change inside the subtree makes its image stale, although the holder itself was not
        // touched.
        EXPECT_EQ(drawsAfter([&] { content->graphics().drawRect(30, 0, 5, 5); }), 2);
        EXPECT_EQ(drawsAfter([&] { holder->setScaleX(2); }), 3);
        // Half a pixel changes how the edges fall on the pixel grid, so the image made at a whole
        // position cannot be reused.
        EXPECT_EQ(drawsAfter([&] { holder->setX(40.5); }), 4);
        // The image made for the fractional position is kept too, so rendering again without a
        // change adds no drawing.
        EXPECT_EQ(drawsAfter([] {}), 4);
    }
}

}  // namespace
}  // namespace platform::testing
