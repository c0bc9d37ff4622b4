#pragma once

#include <functional>

#include "platform/core/NotificationSource.h"

namespace platform {

class DisplayObject;
class Stage;

// While a drag runs, hears the pointer's moves and the button's release on the whole
// stage rather than over the dragged object alone: a pointer that outruns the object, or
// is released beside it, still moves it and still ends the drag. A move without the
// button down (its release went elsewhere) ends the drag as a release would, and so does
// the object leaving the stage, without a release.
class StageDrag {
public:
    using Handler = std::function<void()>;

    StageDrag(Handler onMove, Handler onRelease);
    ~StageDrag();
    StageDrag(const StageDrag&) = delete;
    StageDrag& operator=(const StageDrag&) = delete;

    // Starts hearing the stage the object is on (nothing when it is on none), ending an
    // earlier drag first. The object must outlive the listening or leave the stage first.
    void begin(DisplayObject& object);
    // Stops hearing, without calling a handler. No effect when nothing runs.
    void end();
    bool active() const { return stage_ != nullptr; }

private:
    void release();

    Handler onMove_;
    Handler onRelease_;
    DisplayObject* object_ = nullptr;
    Stage* stage_ = nullptr;
    ListenerId move_ = 0, release_ = 0, left_ = 0;
};

}  // namespace platform
