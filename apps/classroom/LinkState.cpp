/*
 * Maps a link state to the word used in log lines; a value outside the enum reads as "down".
 */
#include "apps/classroom/LinkState.h"

namespace classroom {

const char* linkStateName(LinkState state) {
    switch (state) {
        case LinkState::Connecting: return "connecting";
        case LinkState::Up: return "up";
        case LinkState::Down: return "down";
    }
    return "down";
}

}  // namespace classroom
