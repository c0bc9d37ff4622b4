/*
 * Names link states for the log and passes on changes only.
 */
#include "apps/classroom/LinkState.h"

#include "platform/core/Log.h"

namespace classroom {

const char* linkStateName(LinkState state) {
    switch (state) {
        case LinkState::Connecting: return "connecting";
        case LinkState::Up: return "up";
        case LinkState::Down: return "down";
        case LinkState::Refused: return "refused";
        case LinkState::TeacherGone: return "teacher gone";
        case LinkState::AnotherTeacher: return "another teacher";
        case LinkState::Unheard: return "unheard";
    }
    // Reached only by a value outside the enum; the switch has no default.
    return "down";
}

// The state is stored before the listener runs, so state() already gives the new one there.
void LinkStatus::set(LinkState state) {
    if (state == state_) return;
    state_ = state;
    platform::trace("classroom " + classroom_ + ": link " + linkStateName(state));
    if (listener_) listener_(state);
}

}  // namespace classroom
