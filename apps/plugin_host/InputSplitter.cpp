/*
 * Re-sends input arriving at one stage to the input dispatchers of stages shown on it, with x
 * shifted into the target's coordinates. Listeners registered in the constructor lead to one
 * handler per kind of input, and each handler picks a target stage, looks up its region and
 * forwards the event. Position chooses the target when a press or touch begins; after that the
 * remembered stage does, so a drag may leave its region. What is remembered is a stage rather than
 * a region, because the region list can be replaced at any moment, even from within a forwarded
 * event.
 */
#include "InputSplitter.h"

#include "platform/display/InputDispatcher.h"
#include "platform/display/KeyEvent.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchEvent.h"

namespace plugin_host {
namespace {

using platform::PointerEvent;
using platform::TouchEvent;

}  // namespace

InputSplitter::InputSplitter(platform::Stage& source, std::vector<Region> regions)
    : source_(source), regions_(std::move(regions)) {
    if (!regions_.empty()) focused_ = regions_.front().stage;
    for (const char* type : {PointerEvent::MOUSE_MOVE, PointerEvent::MOUSE_DOWN, PointerEvent::MOUSE_UP})
        listeners_.push_back(source_.addEventListener(type, [this](platform::Event& e) { onPointer(e); }));
    for (const char* type : {TouchEvent::TOUCH_BEGIN, TouchEvent::TOUCH_MOVE, TouchEvent::TOUCH_END})
        listeners_.push_back(source_.addEventListener(type, [this](platform::Event& e) { onTouch(e); }));
    for (const char* type : {platform::KeyEvent::KEY_DOWN, platform::KeyEvent::KEY_UP})
        listeners_.push_back(source_.addEventListener(type, [this](platform::Event& e) { onKey(e); }));
}

// The listeners capture this, so they have to be gone before the splitter is; this also means the
// source stage must still exist here.
InputSplitter::~InputSplitter() {
    for (platform::ListenerId id : listeners_) source_.removeEventListener(id);
}

// Leaves the pressed stage, the focused stage and the held fingers alone. A press or touch in
// progress finds its stage's new region by regionOf at the next event, and is dropped if the stage
// is no longer listed.
void InputSplitter::setRegions(std::vector<Region> regions) { regions_ = std::move(regions); }

const InputSplitter::Region* InputSplitter::regionOf(const platform::Stage* stage) const {
    for (const Region& region : regions_) {
        if (region.stage == stage) return &region;
    }
    return nullptr;
}

const InputSplitter::Region* InputSplitter::regionAt(double x) const {
    for (const Region& region : regions_) {
        // The left edge belongs to the region and the right edge does not, so touching regions
        // never both match. With regions 0 to 400 and 408 to 808, x = 400 falls in the gap and
        // gives null, while x = 408 is in the second.
        if (x >= region.left && x < region.left + region.width) return &region;
    }
    return nullptr;
}

// Touch events are pointer events too; they have their own listener.
void InputSplitter::onPointer(platform::Event& event) {
    auto* pointer = dynamic_cast<PointerEvent*>(&event);
    if (!pointer || dynamic_cast<TouchEvent*>(&event)) return;
    const std::string& type = event.type();
    // Chosen before the release below clears pressed_, so that the release still reaches the stage
    // that was pressed, wherever the pointer is by then.
    const Region* region = pressed_ ? regionOf(pressed_) : regionAt(pointer->stageX());
    if (type == PointerEvent::MOUSE_DOWN) {
        // A new press is placed by position alone, even if an earlier one is still remembered. A
        // press in a gap clears pressed_ but leaves the keyboard focus where it was.
        region = regionAt(pointer->stageX());
        pressed_ = region ? region->stage : nullptr;
        if (region) focused_ = region->stage;
    } else if (type == PointerEvent::MOUSE_UP) {
        pressed_ = nullptr;
    }
    if (!region) return;
    // Copied: a copy that resizes itself on this input moves the regions.
    const double left = region->left;
    platform::InputDispatcher& input = region->stage->input();
    // For a region starting at 408, a press at 500 arrives as 92; dragged on to 300 it arrives as
    // -108, so a target can see coordinates outside its own area.
    const double x = pointer->stageX() - left;
    const double y = pointer->stageY();
    if (type == PointerEvent::MOUSE_DOWN) input.pointerDown(x, y);
    else if (type == PointerEvent::MOUSE_UP) input.pointerUp(x, y);
    else input.pointerMove(x, y);
}

void InputSplitter::onTouch(platform::Event& event) {
    auto* touch = dynamic_cast<TouchEvent*>(&event);
    if (!touch) return;
    const int finger = touch->touchPointID();
    const std::string& type = event.type();
    const Region* region = nullptr;
    if (type == TouchEvent::TOUCH_BEGIN) {
        region = regionAt(touch->stageX());
        // A finger that starts outside the regions is not recorded, so its later moves and its end
        // are dropped too.
        if (region) fingers_[finger] = region->stage;
    } else if (const auto held = fingers_.find(finger); held != fingers_.end()) {
        region = regionOf(held->second);
        // Erased only after the stage has been read from the entry, and even when that stage has
        // no region now, so that a reused finger number starts afresh.
        if (type == TouchEvent::TOUCH_END) fingers_.erase(held);
    }
    if (!region) return;
    const double left = region->left;
    platform::InputDispatcher& input = region->stage->input();
    const double x = touch->stageX() - left;
    if (type == TouchEvent::TOUCH_BEGIN) input.touchBegin(finger, x, touch->stageY());
    else if (type == TouchEvent::TOUCH_END) input.touchEnd(finger, x, touch->stageY());
    else input.touchMove(finger, x, touch->stageY());
}

void InputSplitter::onKey(platform::Event& event) {
    auto* key = dynamic_cast<platform::KeyEvent*>(&event);
    if (!key || !focused_) return;
    platform::InputDispatcher& input = focused_->input();
    if (event.type() == platform::KeyEvent::KEY_DOWN) input.keyDown(key->keyCode(), key->charCode(), key->modifiers());
    else input.keyUp(key->keyCode(), key->charCode(), key->modifiers());
}

}  // namespace plugin_host
