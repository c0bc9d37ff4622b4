/*
 * Builds the viewer's display tree in one pass and leaves it to run on events. build() sets up the
 * stage, adds the backdrop first so that everything later lies over it, then the emblem and the
 * cards; each fill method draws in its card's own coordinates. Parents own their children, so no
 * object is kept here beyond the call that makes it. Afterwards two frame listeners turn the
 * emblem and move the orbiting lights, while a press listener on the puck and a release listener
 * on the stage work as a pair for dragging.
 */
#include "Scene.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Patterns.h"
#include "platform/core/Event.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Shape.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"

namespace scene_viewer {
namespace {

using platform::Graphics;
using platform::Matrix;
using platform::Shape;
using platform::DrawingContainer;

// The layout has to fit Scene::kWidth and kHeight: three columns end at 32 + 3 * 388 + 2 * 24 =
// 1244 of 1280, and two rows at 112 + 2 * 316 + 24 = 768 of 800.
constexpr double kMargin = 32;
constexpr double kGap = 24;
constexpr double kCardWidth = 388;
constexpr double kCardHeight = 316;
constexpr double kCardsTop = 112;
// Measured from the top of a card, not of the stage. The accent pill ends at y 30, which leaves a
// strip for a caption above the content.
constexpr double kContentTop = 56;

// These are RGB, with opacity passed separately to the fill and line calls. Patterns takes ARGB
// instead, so colours given to it need a leading FF.
constexpr std::uint32_t kInk = 0x1E2A44;
constexpr std::uint32_t kCoral = 0xFF6B6B;
constexpr std::uint32_t kBlue = 0x4D96FF;
constexpr std::uint32_t kYellow = 0xFFD93D;
constexpr std::uint32_t kOrange = 0xF4A261;
constexpr std::uint32_t kGreen = 0x6BCB77;
constexpr std::uint32_t kViolet = 0x845EC2;
constexpr std::uint32_t kTeal = 0x2EC4B6;
constexpr std::uint32_t kCyan = 0x4DF0FF;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The position is in the parent's coordinates. The parent shares ownership, so a caller may drop
// the returned pointer. Names need not be unique: the three discs of the blend card share one.
template <class T>
std::shared_ptr<T> addNamed(platform::DisplayContainer& parent, const std::string& name, double x = 0,
                            double y = 0) {
    auto object = std::make_shared<T>();
    object->setName(name);
    object->setX(x);
    object->setY(y);
    parent.addChild(object);
    return object;
}

// A rounded card with a soft shadow and an accent pill where its caption goes.
std::shared_ptr<DrawingContainer> addCard(platform::Stage& stage, const std::string& name, int column, int row,
                                std::uint32_t accent, bool dark = false) {
    // Column 2, row 1 gives x = 32 + 2 * 412 = 856 and y = 112 + 340 = 452.
    const double x = kMargin + column * (kCardWidth + kGap);
    const double y = kCardsTop + row * (kCardHeight + kGap);
    // The shadow is a sibling added before the card, so it lies beneath it and is no part of the
    // card's own content. A wide faint layer under a tighter, darker one fakes the soft edge:
    // where both overlap the black covers 1 - 0.88 * 0.78, about 0.31. It reaches 16 below the
    // card, within the gap of 24.
    auto shadow = addNamed<Shape>(stage, name + "Shadow", x, y);
    Graphics& s = shadow->graphics();
    s.beginFill(0x000000, 0.12);
    s.drawRoundRect(-4, 4, kCardWidth + 8, kCardHeight + 12, 48);
    s.beginFill(0x000000, 0.22);
    s.drawRoundRect(0, 4, kCardWidth, kCardHeight + 2, 38);
    s.endFill();

    auto card = addNamed<DrawingContainer>(stage, name, x, y);
    Graphics& g = card->graphics();
    if (dark) g.lineStyle(1, 0x2C3B5C);
    g.beginFill(dark ? 0x141D31 : 0xF8F9FC);
    g.drawRoundRect(0, 0, kCardWidth, kCardHeight, 36);
    g.endFill();
    // Clears the outline set for a dark card, which would otherwise be drawn round the pill too.
    g.lineStyle();
    g.beginFill(accent);
    g.drawRoundRect(24, 22, 44, 8, 8);
    g.endFill();
    return card;
}

}  // namespace

// The order of the calls is the stacking order. Nothing is cleared first, so a second call on the
// same stage would add a second set of objects.
void Scene::build(platform::Stage& stage) {
    stage.setStageSize(kWidth, kHeight);
    stage.setFrameRate(30);
    stage.setQuality(platform::RenderQuality::Best);
    stage.setColor(0x0F1626);

    addBackdrop(stage);
    addEmblem(stage);
    addShapesCard(*addCard(stage, "shapesCard", 0, 0, kCoral));
    addBitmapCard(*addCard(stage, "bitmapCard", 1, 0, kTeal));
    addBlendCard(*addCard(stage, "blendCard", 2, 0, kViolet));
    addGlowCard(*addCard(stage, "glowCard", 0, 1, kCyan, true));
    addDragCard(stage, *addCard(stage, "dragCard", 1, 1, kBlue));
    // The result is dropped because the stage keeps the card. addTextSamples() looks it up by this
    // name, so both must change together.
    addCard(stage, "textPanel", 2, 1, kYellow);
}

// A two-pixel-wide gradient stretched over the whole stage with smoothing.
void Scene::addBackdrop(platform::Stage& stage) {
    auto gradient = Patterns::verticalGradient(2, 64, 0xFF24345A, 0xFF0E1424);
    auto backdrop = std::make_shared<platform::Bitmap>(gradient, platform::PixelSnapping::Never, true);
    backdrop->setName("backdrop");
    backdrop->setScaleX(kWidth / 2.0);
    // The division must be in floating point: 800 / 64.0 is 12.5, while a whole-number 12 would
    // cover only 768 of the 800 pixels.
    backdrop->setScaleY(kHeight / 64.0);
    stage.addChild(backdrop);
}

// Six petals in the hues of the cards, turning on every frame tick.
void Scene::addEmblem(platform::Stage& stage) {
    auto emblem = addNamed<DrawingContainer>(stage, "emblem", 76, 56);
    const std::uint32_t petals[] = {kCoral, kYellow, kGreen, kTeal, kBlue, kViolet};
    for (int i = 0; i < 6; ++i) {
        auto petal = addNamed<Shape>(*emblem, "petal" + std::to_string(i));
        // A shape turns about its own origin, which is the emblem's centre here. Each ellipse
        // starts 4 to the right of that point, so the rotation alone spreads the petals into a
        // flower.
        petal->setRotation(i * 60.0);
        Graphics& g = petal->graphics();
        g.beginFill(petals[i], 0.9);
        g.drawEllipse(4, -9, 30, 18);
        g.endFill();
    }
    // Added after the petals so that it covers their inner ends; its outline has the stage colour.
    auto hub = addNamed<Shape>(*emblem, "hub");
    hub->graphics().lineStyle(3, 0x0F1626);
    hub->graphics().beginFill(0xFFFFFF);
    hub->graphics().drawCircle(0, 0, 8);
    hub->graphics().endFill();
    DrawingContainer* spinning = emblem.get();  // the listener lives in the emblem, so it never outlives it
    // Three degrees a tick at the 30 frames a second set in build() make one turn in 4 seconds. A
    // different frame rate changes the speed.
    emblem->addEventListener(platform::DisplayEvent::ENTER_FRAME,
                             [spinning](platform::Event&) { spinning->setRotation(spinning->rotation() + 3); });

    // The petals reach 34 from the emblem's centre, down to y 90, so the rule at 92 just clears
    // them; the cards start at 112.
    auto rule = addNamed<Shape>(stage, "headerRule", kMargin, 92);
    rule->graphics().lineStyle(1, 0xFFFFFF, 0.15);
    rule->graphics().moveTo(0, 0);
    rule->graphics().lineTo(kWidth - 2 * kMargin, 0);
}

// Filled and stroked rectangles, a rounded rectangle, circles and a fan of lines.
void Scene::addShapesCard(DrawingContainer& card) {
    auto rects = addNamed<Shape>(card, "rectangles");
    Graphics& r = rects->graphics();
    r.beginFill(kCoral);
    r.drawRect(24, kContentTop, 96, 80);
    r.endFill();
    // The fill has ended, so this rectangle is only stroked. It is inset by 4 because half of the
    // line's width falls outside the path.
    r.lineStyle(4, kBlue);
    r.drawRect(142, kContentTop + 4, 88, 72);
    r.lineStyle(3, kOrange);
    r.beginFill(kYellow);
    r.drawRoundRect(252, kContentTop, 112, 80, 36);
    r.endFill();

    auto circles = addNamed<Shape>(card, "circles");
    Graphics& c = circles->graphics();
    c.beginFill(kGreen);
    c.drawCircle(72, 222, 46);
    c.endFill();
    c.lineStyle(6, kViolet);
    c.drawCircle(184, 222, 40);
    // Without this reset the inner disc would get the ring's six-pixel outline.
    c.lineStyle();
    c.beginFill(kViolet, 0.3);
    c.drawCircle(184, 222, 22);
    c.endFill();

    auto fan = addNamed<Shape>(card, "lineFan", 306, 222);
    Graphics& f = fan->graphics();
    const std::uint32_t colours[] = {kCoral, kOrange, kYellow, kGreen, kTeal, kBlue, kViolet};
    for (int i = 0; i < 14; ++i) {
        // Spokes i and i + 7 point in opposite directions and share a colour, but their widths
        // differ: spoke 0 is 1 wide and spoke 7 is 1 + 7 % 4 = 4.
        const double angle = radians(i * 360.0 / 14);
        f.lineStyle(1 + i % 4, colours[i % 7]);
        f.moveTo(12 * std::cos(angle), 12 * std::sin(angle));
        f.lineTo(56 * std::cos(angle), 56 * std::sin(angle));
    }
    f.lineStyle(0, kInk, 0.6);
    f.drawCircle(0, 0, 62);
}

// A checker that tiles, and a six-pixel swatch scaled up: smoothed, then nearest.
void Scene::addBitmapCard(DrawingContainer& card) {
    auto tiles = addNamed<Shape>(card, "repeatingFill");
    auto checker = Patterns::checker(2, 14, 0xFFE3E8F2, 0xFF9AA9C4);
    // The matrix maps image pixels to the shape's coordinates, independently of the rectangle
    // drawn. It repeats the rectangle's offset so that a tile of 28 pixels starts exactly at its
    // corner.
    tiles->graphics().beginBitmapFill(checker, Matrix::translation(24, kContentTop), true, false);
    tiles->graphics().drawRoundRect(24, kContentTop, 160, 232, 36);
    tiles->graphics().endFill();

    auto swatch = Patterns::hueSwatch(6, 4);
    // Scaling has to come before the translation, or the offset would be scaled as well. The
    // swatch's far corner (6, 4) goes to (160, 108) and then to (364, 164), the far corner of the
    // smooth rectangle.
    const Matrix place = Matrix::scaling(160.0 / 6, 108.0 / 4);
    auto smooth = addNamed<Shape>(card, "smoothScaledFill");
    smooth->graphics().beginBitmapFill(swatch, place.then(Matrix::translation(204, kContentTop)), false, true);
    smooth->graphics().drawRoundRect(204, kContentTop, 160, 108, 28);
    smooth->graphics().endFill();

    auto blocky = addNamed<Shape>(card, "nearestScaledFill");
    blocky->graphics().beginBitmapFill(swatch, place.then(Matrix::translation(204, 180)), false, false);
    blocky->graphics().drawRoundRect(204, 180, 160, 108, 28);
    blocky->graphics().endFill();
}

// Overlapping circles inside a translucent group, a ladder of nested alphas, and one
// tile through three colour transforms (the last two nested).
void Scene::addBlendCard(DrawingContainer& card) {
    auto venn = addNamed<DrawingContainer>(card, "venn", 112, 138);
    // Alphas multiply down the tree, so a disc on its own shows at 0.9 * 0.6 = 0.54.
    venn->setAlpha(0.9);
    const struct {
        std::uint32_t colour;
        double x, y;
    } discs[] = {{0xFF4D6D, -26, -14}, {kTeal, 26, -14}, {0x3A86FF, 0, 28}};
    for (const auto& disc : discs) {
        auto shape = addNamed<Shape>(*venn, "disc", disc.x, disc.y);
        shape->setAlpha(0.6);
        shape->graphics().beginFill(disc.colour);
        shape->graphics().drawCircle(0, 0, 46);
        shape->graphics().endFill();
    }

    // Each rung becomes the parent of the next, so offsets add up and alphas multiply: x runs 24,
    // 72, 120, 168 and opacity 1, 0.65, 0.42, 0.27. The raw pointer stays valid because every rung
    // is held by its parent.
    platform::DisplayContainer* parent = &card;
    for (int step = 0; step < 4; ++step) {
        auto rung = addNamed<DrawingContainer>(*parent, "alphaStep" + std::to_string(step), step == 0 ? 24 : 48, step == 0 ? 248 : 0);
        rung->setAlpha(step == 0 ? 1 : 0.65);
        rung->graphics().beginFill(kViolet);
        rung->graphics().drawRoundRect(0, 0, 40, 40, 12);
        rung->graphics().endFill();
        parent = rung.get();
    }

    auto swatch = Patterns::hueSwatch(6, 4);
    auto addTile = [&](platform::DisplayContainer& into, const std::string& name, double y) {
        auto tile = addNamed<Shape>(into, name, 232, y);
        tile->graphics().beginBitmapFill(swatch, Matrix::scaling(132.0 / 6, 68.0 / 4), false, true);
        tile->graphics().drawRoundRect(0, 0, 132, 68, 20);
        tile->graphics().endFill();
        return tile;
    };
    addTile(card, "plainTile", kContentTop);
    // Four multipliers, then four offsets: each colour channel becomes 255 - value, so 64 turns
    // into 191, and alpha is kept.
    platform::ColorTransform inverse{-1, -1, -1, 1, 255, 255, 255, 0};
    addTile(card, "invertedTile", 140)->setColorTransform(inverse);
    auto warm = addNamed<DrawingContainer>(card, "warmGroup");
    warm->setColorTransform({1, 0.75, 0.35, 1, 40, 0, 0, 0});
    // The tile's own transform applies first, then the group's. A blue of 200 becomes 0.6 * 200 +
    // 90 = 210 and then 0.35 * 210 = 73.5; the other way round it would be 132.
    addTile(*warm, "nestedTile", 224)->setColorTransform({0.6, 0.6, 0.6, 1, 0, 0, 90, 0});
}

// A glowing orb with three lights orbiting it on frame ticks.
void Scene::addGlowCard(DrawingContainer& card) {
    const double cx = 194, cy = 176;
    auto paths = addNamed<Shape>(card, "orbitPaths", cx, cy);
    // These radii and the flattening of 0.55 are repeated in the frame listener below; change both
    // or the lights leave their paths. The ellipse is given by its bounding box, hence 1.1 = 2 *
    // 0.55 for the height.
    for (double radius : {78.0, 104.0, 128.0}) {
        paths->graphics().lineStyle(1, 0x8FB3FF, 0.25);
        paths->graphics().drawEllipse(-radius, -radius * 0.55, 2 * radius, 1.1 * radius);
    }

    auto orb = addNamed<DrawingContainer>(card, "orb", cx, cy);
    orb->graphics().beginFill(kCyan);
    orb->graphics().drawCircle(0, 0, 34);
    orb->graphics().beginFill(0xD8FDFF);
    orb->graphics().drawCircle(-8, -9, 14);
    orb->graphics().endFill();
    platform::GlowFilter halo;
    halo.color = kCyan;
    halo.alpha = 0.85;
    halo.blurX = halo.blurY = 32;
    halo.strength = 2.5;
    halo.quality = 2;
    orb->setFilters({halo});

    auto lights = addNamed<DrawingContainer>(card, "orbiters", cx, cy);
    const std::uint32_t colours[] = {kYellow, kCoral, kGreen};
    for (int i = 0; i < 3; ++i) {
        // The lights start at the centre, over the orb, and take their places on the first frame
        // tick.
        auto light = addNamed<Shape>(*lights, "light" + std::to_string(i));
        light->graphics().beginFill(colours[i]);
        light->graphics().drawCircle(0, 0, 7 - i);
        light->graphics().endFill();
        platform::GlowFilter glow;
        glow.color = colours[i];
        glow.blurX = glow.blurY = 12;
        light->setFilters({glow});
    }
    // The angle must outlive this method, so the listener shares ownership of it; a reference to a
    // local would dangle.
    auto phase = std::make_shared<double>(0);
    DrawingContainer* orbit = lights.get();  // the listener lives in the container it moves
    lights->addEventListener(platform::DisplayEvent::ENTER_FRAME, [orbit, phase](platform::Event&) {
        *phase += 0.04;
        // Indexed by child position, so the container must not hold more than these three lights.
        const double radii[] = {78, 104, 128};
        for (int i = 0; i < orbit->numChildren(); ++i) {
            // Inner lights run faster: light 0 moves 0.04 * 1.6 = 0.064 radians a tick, a turn in
            // about 3.3 seconds at 30 frames, and light 2 takes twice as long. The 2.1 radians
            // spread the starts by about 120 degrees.
            const double angle = *phase * (1.6 - 0.4 * i) + i * 2.1;
            auto light = orbit->getChildAt(i);
            light->setX(radii[i] * std::cos(angle));
            light->setY(radii[i] * 0.55 * std::sin(angle));
        }
    });
}

// A puck that follows the pointer while pressed, kept inside the dashed frame.
void Scene::addDragCard(platform::Stage& stage, DrawingContainer& card) {
    const platform::Rect frame{24, kContentTop, 340, 232};
    auto border = addNamed<Shape>(card, "dragFrame");
    Graphics& b = border->graphics();
    b.beginFill(0xE9EEF8);
    b.drawRoundRect(frame.x, frame.y, frame.width, frame.height, 24);
    b.endFill();
    b.lineStyle(2, 0x9AA9C4);
    // Dashes of 8 with gaps of 8 keep clear of the corners: along the top they start at x 40, and
    // the last runs from 344 to 352, short of the right edge at 364.
    for (double x = frame.x + 16; x < frame.right() - 16; x += 16) {
        b.moveTo(x, frame.y);
        b.lineTo(x + 8, frame.y);
        b.moveTo(x, frame.bottom());
        b.lineTo(x + 8, frame.bottom());
    }
    for (double y = frame.y + 16; y < frame.bottom() - 16; y += 16) {
        b.moveTo(frame.x, y);
        b.lineTo(frame.x, y + 8);
        b.moveTo(frame.right(), y);
        b.lineTo(frame.right(), y + 8);
    }

    constexpr double kPuck = 84;
    auto puck = addNamed<DrawingContainer>(card, "puck", frame.x + 40, frame.y + 60);
    puck->setButtonMode(true);
    // One pixel wide and as tall as the puck, so the fill below stretches it only sideways. The
    // height of 84 has to follow kPuck.
    auto shade = Patterns::verticalGradient(1, 84, 0xFF8A6CFF, 0xFF3F7BFF);
    Graphics& p = puck->graphics();
    p.beginBitmapFill(shade, Matrix::scaling(kPuck, 1), false, true);
    p.drawRoundRect(0, 0, kPuck, kPuck, 28);
    p.endFill();
    p.lineStyle(3, 0xFFFFFF, 0.85);
    for (double y : {32.0, 42.0, 52.0}) {
        p.moveTo(28, y);
        p.lineTo(56, y);
    }

    // Bounds for the puck's top left corner, not its outline, so its size is taken off: x runs
    // from 32 to 272, which puts the right edge at 356 at most, 8 inside the frame.
    const platform::Rect limits{frame.x + 8, frame.y + 8, frame.width - kPuck - 16, frame.height - kPuck - 16};
    // Weak because the stage's listener can outlive the puck, and because a strong pointer in the
    // puck's own listener would keep the puck alive for good.
    std::weak_ptr<DrawingContainer> held = puck;
    puck->addEventListener(platform::PointerEvent::MOUSE_DOWN, [held, limits](platform::Event&) {
        auto object = held.lock();
        if (!object) return;
        platform::GlowFilter lift;
        lift.color = 0x000000;
        lift.alpha = 0.35;
        lift.blurX = lift.blurY = 16;
        object->setFilters({lift});
        object->startDrag(false, &limits);
    });
    // Listens on the stage because the limits can hold the puck back while the pointer moves on,
    // so the button may come up elsewhere. It hears releases that have nothing to do with the
    // puck, hence the check for a running drag.
    stage.addEventListener(platform::PointerEvent::MOUSE_UP, [held](platform::Event&) {
        auto object = held.lock();
        if (!object || !object->dragging()) return;
        object->stopDrag();
        object->setFilters({});
    });
}

}  // namespace scene_viewer
