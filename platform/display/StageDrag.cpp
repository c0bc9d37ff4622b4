/*
 * Follows one drag at a time through two listeners on the stage and one on the object. begin()
 * adds them, end() removes them and resets the state, and release() pairs end() with the release
 * handler.
 */
#include "platform/display/StageDrag.h"

#include "platform/display/DisplayEvent.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Stage.h"

namespace platform {

StageDrag::StageDrag(Handler onMove, Handler onRelease)
    : onMove_(std::move(onMove)), onRelease_(std::move(onRelease)) {}

StageDrag::~StageDrag() { end(); }

void StageDrag::begin(DisplayObject& object) {
    end();
    Stage* stage = object.stage();
    if (!stage) return;
    object_ = &object;
    stage_ = stage;
    move_ = stage->addEventListener(PointerEvent::MOUSE_MOVE, [this](Event& event) {
        const auto* pointer = dynamic_cast<const PointerEvent*>(&event);
        if (pointer && !pointer->buttonDown()) release();
        else onMove_();
    });
    release_ = stage->addEventListener(PointerEvent::MOUSE_UP, [this](Event&) { release(); });
    left_ = object.addEventListener(DisplayEvent::REMOVED_FROM_STAGE, [this](Event&) { end(); });
}

void StageDrag::end() {
    // stage_ doubles as the running flag, so repeated calls are harmless.
    if (!stage_) return;
    // A stage being destroyed takes its listeners with it; the object is no longer on it.
    if (object_->stage() == stage_) {
        stage_->removeEventListener(move_);
        stage_->removeEventListener(release_);
    }
    object_->removeEventListener(left_);
    object_ = nullptr;
    stage_ = nullptr;
    move_ = release_ = left_ = 0;
}

// The drag ends before the handler runs, so active() is already false there and the handler may
// begin another drag.
void StageDrag::release() {
    end();
    onRelease_();
}

}  // namespace platform
