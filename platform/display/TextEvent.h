#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform {

// Text typed by the user ("textInput", to the focused object, bubbling) or the target of
// an event: link clicked in a text field ("link").
class TextEvent : public Event {
public:
    static constexpr const char* TEXT_INPUT = "textInput";
    static constexpr const char* LINK = "link";

    TextEvent(std::string type, std::string text, bool bubbles = true)
        : Event(std::move(type), bubbles), text_(std::move(text)) {}

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace platform
