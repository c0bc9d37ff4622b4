#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Event.h"

namespace platform {

// Modifier bits handed to InputDispatcher's key entry points.
enum KeyModifier : unsigned { KeyShift = 1, KeyCtrl = 2, KeyAlt = 4 };

// A key press or release, sent to the focused object (else the stage); it bubbles.
// keyCode uses the codes of Keyboard.h; charCode is the character the key produced (0 for none).
class KeyEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    KeyEvent(std::string type, std::uint32_t keyCode, std::uint32_t charCode, unsigned modifiers)
        : Event(std::move(type), true), keyCode_(keyCode), charCode_(charCode), modifiers_(modifiers) {}

    std::uint32_t keyCode() const { return keyCode_; }
    std::uint32_t charCode() const { return charCode_; }
    bool shiftKey() const { return (modifiers_ & KeyShift) != 0; }
    bool ctrlKey() const { return (modifiers_ & KeyCtrl) != 0; }
    bool altKey() const { return (modifiers_ & KeyAlt) != 0; }
    unsigned modifiers() const { return modifiers_; }

private:
    std::uint32_t keyCode_;
    std::uint32_t charCode_;
    unsigned modifiers_;
};

}  // namespace platform
