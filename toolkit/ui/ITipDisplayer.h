#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class DisplayContainer;
}

namespace halvern::ui {

// Shows tips for components that have one; supplied by the host application.
class ITipDisplayer {
public:
    virtual ~ITipDisplayer() = default;

    virtual void init(const std::shared_ptr<platform::DisplayContainer>& container) = 0;
    // The third value is never passed by the toolkit; its meaning is the displayer's.
    virtual void setTipMsg(const std::string& title, const std::string& text, std::uint32_t extra = 130) = 0;
    virtual void closeTip() = 0;
};

}  // namespace halvern::ui
