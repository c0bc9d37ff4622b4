#pragma once

namespace halvern::ui {

// An object the binding source refreshes when its properties change.
class IUserInfoDisplayer {
public:
    virtual ~IUserInfoDisplayer() = default;
    virtual void update() = 0;
};

}  // namespace halvern::ui
