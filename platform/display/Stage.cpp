/*
 * Keeps the root of a display tree: it collects what must be redrawn, hands it to the drawing side
 * as one pixel rectangle, passes frame ticks on to the tree and moves the input focus. Damage
 * waits in three forms: a flag for everything, a set of objects whose area is measured later, and
 * one united rectangle with a pad. takeDamage() folds them together and clears them. Stages share
 * one list of live stages and one event loop, and only the last stage in the list acts on a tick.
 */
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/MemberTable.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/DisplayObjectRegistry.h"
#include "platform/display/FilterReach.h"
#include "platform/display/FocusEvent.h"
#include "platform/display/InputDispatcher.h"
#include "platform/gfx/PixelWatchers.h"
#include "platform/display/SharedRef.h"

namespace platform {
namespace {

constexpr double kDefaultFrameRate = 24;

// Never destroyed: a stage held by another static may go after it at exit.
std::vector<Stage*>& liveStages() {
    static auto* stages = new std::vector<Stage*>();
    return *stages;
}

// Throws before the caller has stored anything, so a refused setStageSize() leaves the old size in
// place. It also keeps windowTransform() from dividing by zero.
void checkSize(int width, int height) {
    if (width <= 0 || height <= 0) throw Error("a stage needs a size above 0 × 0");
}

// Stage units added around every damaged area: the focus rectangle is drawn just outside
// its object's bounds, and bitmaps may snap to the nearest pixel.
constexpr double kStageMargin = 2;
// Target pixels added around every damaged area, for antialiased edges.
constexpr double kDeviceMargin = 2;

}  // namespace

Stage::Stage(int stageWidth, int stageHeight)
    : stageWidth_(stageWidth), stageHeight_(stageHeight), input_(std::make_unique<InputDispatcher>(*this)) {
    checkSize(stageWidth, stageHeight);
    // The stage counts as being on itself, so tests of stage_ hold for the root as for its
    // descendants.
    stage_ = this;
    liveStages().push_back(this);
    EventLoop& loop = EventLoop::get();
    // A rate already set, by the program or for an earlier stage, is kept.
    if (loop.frameRate() <= 0) loop.setFrameRate(kDefaultFrameRate);
    frameListener_ = loop.addFrameListener([this] { onFrame(); }, [this] { return needsFrames(); });
}

Stage::~Stage() {
    // The callbacks capture this, so they go before any member does.
    EventLoop::get().removeFrameListener(frameListener_);
    // damagePending_ says that an object sits in pendingDamage_; objects that outlive the stage
    // must not keep the mark once the set is gone.
    for (DisplayObject* object : pendingDamage_) object->damagePending_ = false;
    pendingDamage_.clear();
    auto& stages = liveStages();
    stages.erase(std::remove(stages.begin(), stages.end(), this), stages.end());
    // Cleared directly rather than through setFocus(), so no focus events are sent from a
    // destructor.
    focus_ = nullptr;
    input_.reset();
    // The stage now current may have listeners waiting for the ticks this one sent.
    EventLoop::get().wakeFrames();
}

// With stages A, B and C created in that order C is current; destroying B changes nothing, and
// destroying C makes the last one left current.
Stage* Stage::current() {
    const auto& stages = liveStages();
    return stages.empty() ? nullptr : stages.back();
}

void Stage::setStageSize(int stageWidth, int stageHeight) {
    checkSize(stageWidth, stageHeight);
    stageWidth_ = stageWidth;
    stageHeight_ = stageHeight;
    damageAll();
}

void Stage::setQuality(RenderQuality quality) {
    if (quality != quality_) damageAll();
    quality_ = quality;
}

// Bits above the colour are dropped before comparing: 0xFF112233 set over 0x112233 causes no
// redraw.
void Stage::setColor(std::uint32_t rgb) {
    if ((rgb & 0xFFFFFF) != color_) damageAll();
    color_ = rgb & 0xFFFFFF;
}

void Stage::damageAll() {
    damagedAll_ = true;
    EventLoop::get().wakeFrames();
}

// Delivering first lets damage reported during the delivery count in this answer. True is only a
// hint: a pending object may turn out to add no area.
bool Stage::hasDamage() {
    PixelWatchers::deliver();
    return damagedAll_ || damage_ || !pendingDamage_.empty();
}

void Stage::damageArea(const DisplayObject& object, const Rect& localArea) {
    if (object.stage_ != this) return;
    for (const DisplayObject* o = &object; o; o = o->parent_) {
        if (!o->visible_) return;
    }
    Rect area = object.concatenatedMatrix().apply(localArea);
    double pad = 0;
    // A filter on the object or on an ancestor can spread its pixels further, so the reaches add
    // up along the path to the root.
    for (const DisplayObject* o = &object; o; o = o->parent_) pad += filterReach(*o);
    addDamage(area, pad);
}

void Stage::addDamage(const DisplayObject& object) {
    // Also when the object adds no area now: its new area is taken with the damage.
    EventLoop::get().wakeFrames();
    for (const DisplayObject* o = &object; o; o = o->parent_) {
        if (!o->visible_) return;  // nothing of it is drawn
    }
    auto bounds = object.subtreeBounds(object.concatenatedMatrix(), true);
    if (!bounds) return;
    double pad = object.subtreeFilterReach();
    // The reach inside the subtree is already in pad, so the walk starts at the parent.
    for (const DisplayObject* o = object.parent_; o; o = o->parent_) pad += filterReach(*o);
    addDamage(*bounds, pad);
}

// All damage shares one rectangle: spans 0..10 and 100..110 become -2..112 with the margin. The
// pad is in target pixels, whose scale is known only in takeDamage(), so it is kept apart, the
// largest one winning.
void Stage::addDamage(const Rect& stageArea, double devicePad) {
    EventLoop::get().wakeFrames();
    Rect grown = stageArea.inflate(kStageMargin, kStageMargin);
    damage_ = damage_ ? damage_->unite(grown) : grown;
    damagePad_ = std::max(damagePad_, devicePad);
}

void Stage::resolvePendingDamage() {
    PixelWatchers::deliver();
    // The set is emptied before the loop, so an object queued meanwhile lands in a fresh set.
    // Objects that have since left for another stage lose their mark but add nothing.
    auto pending = std::move(pendingDamage_);
    pendingDamage_.clear();
    for (DisplayObject* object : pending) {
        object->damagePending_ = false;
        if (object->stage_ == this) addDamage(*object);
    }
}

std::optional<PixelRect> Stage::takeDamage(const Matrix& toTarget, const PixelRect& targetArea) {
    resolvePendingDamage();
    // State is copied and reset before the first return, so damage is used up even when none of it
    // falls inside the target.
    const bool all = damagedAll_;
    const std::optional<Rect> area = damage_;
    const double pad = damagePad_ + kDeviceMargin;
    damagedAll_ = false;
    damage_.reset();
    damagePad_ = 0;
    if (targetArea.isEmpty() || (!all && !area)) return std::nullopt;
    if (all) return targetArea;
    Rect device = toTarget.apply(*area).inflate(pad, pad).roundedOut();
    // An infinite or undefined area cannot be clipped sensibly, so the whole target is redrawn.
    if (!std::isfinite(device.x) || !std::isfinite(device.y) || !std::isfinite(device.right()) ||
        !std::isfinite(device.bottom()))
        return targetArea;
    // Clamped before the conversion to int, which far-off areas would overflow.
    auto clampX = [&](double v) { return static_cast<int>(std::clamp(v, double(targetArea.x), double(targetArea.right()))); };
    auto clampY = [&](double v) { return static_cast<int>(std::clamp(v, double(targetArea.y), double(targetArea.bottom()))); };
    // For a target spanning 0..100, a damaged span 90..130 gives x 90 and width 10; a span
    // 120..130 clamps to 100 at both ends, is empty and yields nullopt.
    int x1 = clampX(device.x), y1 = clampY(device.y);
    PixelRect clipped{x1, y1, clampX(device.right()) - x1, clampY(device.bottom()) - y1};
    if (clipped.isEmpty()) return std::nullopt;
    return clipped;
}

// A 1280 × 800 stage in a 640 × 800 window is scaled by 0.5 across and 1 down.
Matrix Stage::windowTransform(int windowWidth, int windowHeight) const {
    return Matrix::scaling(double(windowWidth) / stageWidth_, double(windowHeight) / stageHeight_);
}

Point Stage::windowToStage(Point window, int windowWidth, int windowHeight) const {
    return windowTransform(windowWidth, windowHeight).inverted().apply(window);
}

double Stage::frameRate() const { return EventLoop::get().frameRate(); }

void Stage::setFrameRate(double framesPerSecond) { EventLoop::get().setFrameRate(framesPerSecond); }

void Stage::invalidate() {
    invalidated_ = true;
    EventLoop::get().wakeFrames();
}

void Stage::setFocus(InputTarget* object) {
    if (object && object->stage() != this) object = nullptr;
    if (object == focus_) return;
    // Both objects are held until the events are sent, since a listener may drop the last other
    // reference to one.
    auto previous = retain(focus_);
    auto next = retain(object);
    // The focus rectangle moves with the focus.
    if (focus_) addDamage(*focus_);
    if (object) addDamage(*object);
    // Set before the events, so a "focusOut" listener already sees the new focus.
    focus_ = object;
    if (previous) {
        FocusEvent out(FocusEvent::FOCUS_OUT, next);
        previous->dispatchEvent(out);
    }
    // A "focusOut" listener may have moved the focus again; that inner call sent its own events,
    // so this "focusIn" would be out of date.
    if (next && focus_ == object) {
        FocusEvent in(FocusEvent::FOCUS_IN, previous);
        next->dispatchEvent(in);
    }
}

// Must run while the parent links still stand, because it climbs from the focused object to look
// for root.
void Stage::subtreeLeaving(const DisplayObject& root) {
    for (const DisplayObject* o = focus_; o; o = o->parent()) {
        if (o == &root) {
            setFocus(nullptr);
            return;
        }
    }
}

// Only the current stage broadcasts "enterFrame" (it reaches every object, so several
// stages must not each send it); then each invalidated stage gets its "render".
void Stage::onFrame() {
    if (current() != this) return;
    DisplayObjectRegistry::broadcast(DisplayEvent::ENTER_FRAME);
    // A copy, since listeners may create or destroy stages during the loop. Each pointer is looked
    // up in the live list before it is followed.
    std::vector<Stage*> stages = liveStages();
    for (Stage* stage : stages) {
        auto& live = liveStages();
        if (std::find(live.begin(), live.end(), stage) == live.end() || !stage->invalidated_) continue;
        // Cleared before sending, so invalidate() called from a "render" listener asks for another
        // one on the next tick.
        stage->invalidated_ = false;
        DisplayObjectRegistry::broadcast(DisplayEvent::RENDER, stage);
    }
}

// Only the current stage broadcasts, so only it answers for every stage.
bool Stage::needsFrames() const {
    if (current() != this) return false;
    const auto& stages = liveStages();
    return DisplayObjectRegistry::anyListening(DisplayEvent::ENTER_FRAME) ||
           std::any_of(stages.begin(), stages.end(), [](const Stage* s) { return s->invalidated_; });
}

const MemberTable& Stage::classMembers() {
    using S = Stage;
    static const auto table =
        MemberTableOf<S>("Stage", &DisplayContainer::classMembers())
            .getter("stageWidth", [](const S& s) { return s.stageWidth(); })
            .getter("stageHeight", [](const S& s) { return s.stageHeight(); })
            .property("frameRate", [](const S& s) { return s.frameRate(); },
                      [](S& s, const Value& v) { s.setFrameRate(v.toNumber()); })
            .property("color", [](const S& s) { return s.color(); },
                      [](S& s, const Value& v) { s.setColor(static_cast<std::uint32_t>(v.toNumber())); });
    return table;
}

}  // namespace platform
