#pragma once

namespace classroom {

// What the screen shows about the classroom link.
enum class LinkState {
    Connecting,  // started, not yet reached the broker
    Up,
    Down,  // lost or refused; retried with backoff while the lesson goes on locally
};

const char* linkStateName(LinkState state);

}  // namespace classroom
