#pragma once

#include <functional>
#include <string>

namespace classroom {

// What the screen shows about the classroom link.
enum class LinkState {
    Connecting,      // started, not yet reached the broker
    Up,
    Down,            // lost or not reached; retried with backoff while the lesson goes on locally
    Refused,         // the broker turned the account away (name or password); retried slowly
    TeacherGone,     // a student: the teacher's device has left the classroom
    AnotherTeacher,  // a teacher: another teacher's device holds the classroom; this one does not publish
    Unheard,         // a teacher: nothing it publishes comes back (its account may not write there)
};

const char* linkStateName(LinkState state);

// A link's state as its listener sees it: each change is logged once and announced once.
class LinkStatus {
public:
    explicit LinkStatus(std::string classroom) : classroom_(std::move(classroom)) {}

    void onChange(std::function<void(LinkState)> fn) { listener_ = std::move(fn); }
    LinkState state() const { return state_; }
    void set(LinkState state);

private:
    std::string classroom_;
    LinkState state_ = LinkState::Connecting;
    std::function<void(LinkState)> listener_;
};

}  // namespace classroom
