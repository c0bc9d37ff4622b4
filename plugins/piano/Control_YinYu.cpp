/*
 * Shows a small picture of the whole keyboard with a movable window over it, and keeps the
 * playable strip below in step with that window. The shared state is the window's x, rect_width
 * and yanyin_radio. The end of a drag and the widen and narrow buttons all go through
 * mouseUpHandler, which snaps the window, rebuilds the strip where needed and announces the
 * result. Received settings are applied by setting that state and then calling rectshow, which
 * stays silent. Key events from the strip are passed on with the current settings attached.
 */
#include "plugins/piano/Control_YinYu.h"

#include <cmath>

#include "platform/core/MemberTable.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/gfx/Rect.h"
#include "plugins/piano/KeyBoardSim.h"
#include "plugins/piano/MyEvent.h"
#include "plugins/piano/PictureButton.h"
#include "plugins/piano/RangeRules.h"
#include "plugins/piano/UserData.h"

namespace plugins::piano {
namespace {

namespace rules = range_rules;

constexpr double kMiniatureScale = 0.15;
constexpr double kStripY = 101;

}  // namespace

Control_YinYu::Control_YinYu()
    : windowDrag_([this] { moveWindow(); }, [this] { mouseUpHandler(true); }) {
    buildButtons();
    buildMiniature();
    buildStrip();
    rect = std::make_shared<platform::DrawingContainer>();
    rect->setName("rect");
    // The rectangle is drawn from y 14 in its own coordinates, so a y of 1 puts its top at 15,
    // level with the miniature. Other methods keep setting this value again.
    rect->setY(1);
    addChild(rect);
    addEventListener(platform::DisplayEvent::ENTER_FRAME, calling(&Control_YinYu::rect_listen));
    // The press stops here, so the objects that hold the window do not handle it as well.
    rect->addEventListener(platform::PointerEvent::MOUSE_DOWN, [this](platform::Event& event) {
        event.stopPropagation();
        startWindowDrag();
    });
}

Control_YinYu::~Control_YinYu() = default;

// Adapts a method without parameters to a listener; the event itself is dropped.
platform::NotificationSource::Listener Control_YinYu::calling(void (Control_YinYu::*method)()) {
    // Listeners live on this panel or its parts, which it owns: they go with it.
    return [this, method](platform::Event&) { (this->*method)(); };
}

void Control_YinYu::buildButtons() {
    Yinyu_Add = std::make_shared<PictureButton>("YinyuAdd", "Yinyu_Add");
    Yinyu_Add->setX(25);
    Yinyu_Add->setY(15);
    Yinyu_Add->addEventListener(platform::PointerEvent::CLICK, calling(&Control_YinYu::widen));
    yinyuSub_ = std::make_shared<PictureButton>("YinyuSub");
    yinyuSub_->setX(25);
    yinyuSub_->setY(45);
    yinyuSub_->addEventListener(platform::PointerEvent::CLICK, calling(&Control_YinYu::narrow));

    caption_ = std::make_shared<platform::TextField>();
    caption_->setText("延音");
    caption_->setTextColor(0xD4B38B);
    caption_->setX(518);
    caption_->setY(68);
    caption_->setMouseEnabled(false);

    // Yanyin2 lies beneath Yan_yin: it can be clicked only while Yan_yin is hidden.
    yanyin2_ = std::make_shared<PictureButton>("Yanyin2");
    yanyin2_->setX(548);
    yanyin2_->setY(68);
    yanyin2_->addEventListener(platform::PointerEvent::CLICK, calling(&Control_YinYu::yanyin_close));
    Yan_yin = std::make_shared<PictureButton>("Yanyin", "Yan_yin");
    Yan_yin->setX(548);
    Yan_yin->setY(68);
    Yan_yin->addEventListener(platform::PointerEvent::CLICK, calling(&Control_YinYu::yanyin_open));

    addChild(Yinyu_Add);
    addChild(yinyuSub_);
    addChild(caption_);
    addChild(yanyin2_);
    addChild(Yan_yin);
}

void Control_YinYu::buildMiniature() {
    auto whole = std::make_shared<KeyBoardSim>();
    // This keyboard of 88 keys serves only as a model for the picture: it is never added to the
    // panel and goes when this method returns.
    whole->buildKey(88, 0);
    bmp_ = std::make_shared<platform::Bitmap>(photography(*whole));
    bmp_->setName("bmp");
    bmp_->setX(100);
    bmp_->setY(15);
    color_ = std::make_shared<platform::Shape>();
    color_->setName("color");
    // The wash is 40 percent opaque and is added after the bitmap, so it tints the keys without
    // hiding them.
    color_->graphics().beginFill(0xF8D9AA, 0.4);
    color_->graphics().drawRect(100, 15, rules::kMiniatureWidth, 52);
    color_->graphics().endFill();
    addChild(bmp_);
    addChild(color_);
}

void Control_YinYu::buildStrip() {
    key1 = std::make_shared<KeyBoardSim>();
    key1->setName("key1");
    // Until the first snap the strip shows 17 keys from code 3, a key the strip announces as
    // number 4.
    key1->buildKey(17, 3);
    key1->setY(100);
    key1->addEventListener(MyEvent::KEYBCHANGE, [this](platform::Event& event) {
        // The strip sends key number, time and state, in that order. Anything without a list of at
        // least three values is ignored, since all three are read below.
        const auto* change = dynamic_cast<const MyEvent*>(&event);
        if (!change || !change->data.isList()) return;
        const platform::ValueList& values = change->data.asList();
        if (values.size() < 3) return;
        // The sustain flag and the window go out with every key, so a single record tells the
        // receiver the settings the key was played under.
        announceUserData({values[0].toNumber(), values[1].toNumber(), values[2].toNumber(), yanyin_radio,
                          rect_width, rect->x()});
    });
    addChild(key1);
}

std::shared_ptr<platform::PixelBuffer> Control_YinYu::photography(const platform::DisplayObject& picture,
                                                                  std::uint32_t fill, int margin, bool transparent) {
    // Sized to the picture as drawn, so that the miniature is no larger than it looks.
    const int width = int(std::ceil(picture.width() * kMiniatureScale)) + 2 * margin;
    // Rounding up keeps a partly covered last pixel: a height of 510 gives 76.5 and so 77 rows,
    // plus the margin at top and bottom. An empty picture still gets a buffer of one pixel by one.
    const int height = int(std::ceil(picture.height() * kMiniatureScale)) + 2 * margin;
    // The fill colour has no alpha of its own: on a transparent buffer it is fully transparent.
    auto buffer = std::make_shared<platform::PixelBuffer>(std::max(width, 1), std::max(height, 1), transparent,
                                                          transparent ? (fill & 0xFFFFFF) : (0xFF000000 | fill));
    // The picture's content need not start at its origin, so its top left corner is moved to the
    // margin. With bounds.x at -20 and no margin the shift is +3, which brings the scaled left
    // edge from -3 to 0.
    const auto bounds = picture.getBounds(&picture);
    const platform::Matrix placement = platform::Matrix::scaling(kMiniatureScale, kMiniatureScale)
                                           .then(platform::Matrix::translation(margin - bounds.x * kMiniatureScale,
                                                                               margin - bounds.y * kMiniatureScale));
    buffer->draw(picture, placement, {}, true);
    return buffer;
}

// Each frame: the window rectangle over the miniature, on top, and "change". Drawn again only
// when its width changed, since a new drawing of the same rectangle damages the screen.
void Control_YinYu::rect_listen() {
    // drawnRectWidth_ starts at -1, so the first frame always draws. Moving the window changes
    // only its x and needs no new drawing.
    if (rect_width != drawnRectWidth_) {
        drawnRectWidth_ = rect_width;
        platform::Graphics& g = rect->graphics();
        g.clear();
        g.beginFill(0x000000, 0.5);
        // Drawn from x 100, where the miniature starts, so that rect->x() is 0 at the miniature's
        // left edge. The snapping and the limits rely on this offset.
        g.drawRect(100, 14, rect_width, 51);
        g.endFill();
    }
    rect->setY(1);
    // addChild puts the strip on top whenever it returns to the panel, so the window is raised
    // again here.
    setChildIndex(*rect, numChildren() - 1);
    dispatch(CHANGE);
}

// Not rounded: a width that is no multiple of the octave width gives a fraction.
double Control_YinYu::octaves() const { return rect_width / rules::kOctaveWidth; }

platform::ValueList Control_YinYu::group() const {
    return {octaves(), yanyin_radio, platform::Value(), platform::Value(rect)};
}

// Hiding Yan_yin uncovers yanyin2_, whose click leads to yanyin_close. The strip gets the flag
// before the settings are announced, so listeners find both in agreement.
void Control_YinYu::yanyin_open() {
    Yan_yin->setVisible(false);
    yanyin_radio = 1;
    key1->chuanZhi(1);
    announceSettings();
}

void Control_YinYu::yanyin_close() {
    Yan_yin->setVisible(true);
    yanyin_radio = 0;
    key1->chuanZhi(0);
    announceSettings();
}

// The width must change first, because mouseUpHandler snaps the window and counts the keys from
// it.
void Control_YinYu::widen() {
    rect_width = rules::widened(rect->x(), rect_width);
    mouseUpHandler();
}

void Control_YinYu::narrow() {
    rect_width = rules::narrowed(rect_width);
    mouseUpHandler();
}

void Control_YinYu::startWindowDrag() {
    // The window's room is what its width leaves of the miniature, so a wider window can travel
    // less far. The height of 0 keeps y at 1.
    const platform::Rect bounds{0, 1, rules::kMiniatureWidth - rect_width, 0};
    rect->startDrag(false, &bounds);
    dragging_ = true;
    windowDrag_.begin(*rect);
}

// Holds the window between the miniature's left edge, x 0, and the place where its right edge
// meets the miniature's end.
void Control_YinYu::moveWindow() {
    rect->setY(1);
    if (rect->x() < 0) rect->setX(0);
    else if (rect->x() + rect->width() > rules::kMiniatureWidth) rect->setX(rules::kMiniatureWidth - rect_width);
}

// Takes the strip off the panel and does not put it back: both callers must add it again. When the
// snap yields nothing, the window's x and the keys stay as they were.
void Control_YinYu::snapAndRebuild(bool keepZero) {
    if (key1->parent()) removeChild(*key1);
    rect->setY(1);
    // Any value other than 1 counts as sustain off, which matters because the member table lets
    // others set the number freely.
    key1->chuanZhi(yanyin_radio == 1 ? 1 : 0);
    const std::uint32_t length = rules::keyCount(rect_width);
    if (const auto snapped = rules::snap(rect->x(), keepZero)) {
        rect->setX(snapped->x);
        // A strip that shows these keys already is kept: building it again would drop the
        // tints and the releases of the keys being held.
        if (!key1->shows(length, snapped->firstCode)) key1->buildKey(length, snapped->firstCode);
    }
}

// Buttons leave afterDrag false, so they end the stage listening but do not touch the drag state.
// The order matters at the end: the strip is back in place before "change" and the settings go
// out, so listeners see the finished panel.
void Control_YinYu::mouseUpHandler(bool afterDrag) {
    windowDrag_.end();
    snapAndRebuild(false);
    if (rect->x() + rect_width > rules::kMiniatureWidth)
        rect->setX(rules::kMiniatureWidth - rect_width - rules::kOctaveWidth);
    if (afterDrag) {
        rect->stopDrag();
        dragging_ = false;
    }
    key1->setX(0);
    key1->setY(kStripY);
    addChild(key1);
    dispatch(CHANGE);
    announceSettings();
}

// The caller sets rect_width, the window's x and yanyin_radio beforehand. Announcing here would
// send received settings straight out again.
void Control_YinYu::rectshow() {
    snapAndRebuild(true);
    if (rect->x() + rect_width > rules::kMiniatureWidth) rect->setX(rules::kMiniatureWidth - rect_width);
    key1->setX(0);
    key1->setY(kStripY);
    addChild(key1);
}

// Uses the same record as a key event, with kSettings in place of the key number and zeros for
// time and state.
void Control_YinYu::announceSettings() {
    announceUserData({UserData::kSettings, 0, 0, yanyin_radio, rect_width, rect->x()});
}

// The event lives only for this call, so a listener must take what it needs before returning.
void Control_YinYu::announceUserData(const UserData& record) {
    MyEvent event(MyEvent::USERDATA, record.toValue());
    dispatchEvent(event);
}

// Setting rect_width or yanyin_radio here only stores the number. The next frame redraws the
// window at the new width, but the strip follows only after rectshow or mouseUpHandler.
const platform::MemberTable& Control_YinYu::classMembers() {
    using T = Control_YinYu;
    static const auto table =
        platform::MemberTableOf<T>("Control_YinYu", &DrawingContainer::classMembers())
            .getter("key1", [](const T& t) { return t.key1; })
            .getter("rect", [](const T& t) { return t.rect; })
            .getter("Yan_yin", [](const T& t) { return t.Yan_yin; })
            .getter("Yinyu_Add", [](const T& t) { return t.Yinyu_Add; })
            .property("rect_width", [](const T& t) { return t.rect_width; },
                      [](T& t, const platform::Value& v) { t.rect_width = v.toNumber(); })
            .property("yanyin_radio", [](const T& t) { return t.yanyin_radio; },
                      [](T& t, const platform::Value& v) { t.yanyin_radio = v.toNumber(); })
            .getter("group", [](const T& t) { return platform::Value(t.group()); });
    return table;
}

}  // namespace plugins::piano
