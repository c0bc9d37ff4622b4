#pragma once

namespace platform {

// Type names of the plain notifications of the display tree (sent as platform::Event).
//   added / removed: to the child itself when it joins or leaves a parent; they bubble.
//   addedToStage / removedFromStage: to every object of the subtree that joins or leaves
//   the stage, parent before children; they do not bubble. The removal notifications are
//   sent while the object is still in place.
//   enterFrame: every frame tick, to every display object that listens, on stage or not.
//   render: after enterFrame, to listeners on the stage, when Stage::invalidate() was called.
struct DisplayEvent {
    static constexpr const char* ADDED = "added";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* RENDER = "render";
};

}  // namespace platform
