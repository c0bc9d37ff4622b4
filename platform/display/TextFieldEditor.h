#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/NotificationSource.h"
#include "platform/gfx/Point.h"

namespace platform {

class KeyEvent;
class PointerEvent;
class Stage;
class TextEvent;
class TextField;
struct TextFieldState;

// What the user does to a text field: placing the caret and selecting with the pointer,
// following links, moving and selecting with keys, typing, deleting, and the clipboard.
// Each edit that changes the text is followed by one "change" notification.
class TextFieldEditor {
public:
    TextFieldEditor(TextField& field, TextFieldState& state);
    ~TextFieldEditor();
    TextFieldEditor(const TextFieldEditor&) = delete;
    TextFieldEditor& operator=(const TextFieldEditor&) = delete;

private:
    void listen();
    bool editable() const;
    bool selectable() const;

    // --- pointer
    void pointerDown(const PointerEvent& event);
    void pointerDrag(const PointerEvent& event);
    void endDrag();
    void followLink(Point stagePoint);
    std::size_t offsetAtStagePoint(Point stagePoint, bool* onCharacter = nullptr) const;

    // --- keys
    void keyDown(const KeyEvent& event);
    bool shortcut(const KeyEvent& event);
    void moveCaret(std::size_t to, bool extend);
    std::size_t horizontalTarget(bool forward, bool byWord, bool extend) const;
    std::size_t verticalTarget(bool down) const;
    std::size_t lineEdge(bool end) const;

    // --- edits
    void textInput(TextEvent& event);
    // Replaces the selection with text the user entered, within maxChars; false when
    // nothing changed.
    bool insert(std::string text);
    void erase(std::size_t begin, std::size_t end);
    void eraseBackward(bool byWord);
    void eraseForward(bool byWord);
    void copy() const;
    void cut();
    void paste();
    void notifyChange();

    TextField& field_;
    TextFieldState& state_;
    Stage* dragStage_ = nullptr;
    ListenerId dragMove_ = 0, dragUp_ = 0;
};

}  // namespace platform
