/*
 * Turns the pointer, touch, key and text-input events of a text field into caret moves,
 * selections, edits and opened links. The listeners set up at construction lead to small handlers
 * that work out a target offset and pass it to moveCaret, or change the content through insert and
 * erase. Caret and anchor live in the state shared with the field and are byte offsets into UTF-8
 * text, so steps go by whole characters, while the length limit counts UTF-16 units. An edit
 * changes the content first, then the caret, then tells the field, and only then sends "change".
 */
#include "platform/display/TextFieldEditor.h"

#include <algorithm>
#include <cctype>

#include "platform/display/Clipboard.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/FocusEvent.h"
#include "platform/display/KeyEvent.h"
#include "platform/display/Keyboard.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFieldState.h"
#include "platform/display/TouchEvent.h"
#include "platform/net/Browser.h"

namespace platform {
namespace {

constexpr const char* kEventScheme = "event:";
// The field's own handling runs after every other listener, so that they can refuse
// typed text or keys with preventDefault().
constexpr int kAfterOthers = -1000000;

// True for the second and later bytes of a UTF-8 character, which have the form 10xxxxxx. An
// offset pointing at such a byte would split a character.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps back one byte, then on to the lead byte of that character. With "aé" (3 bytes), offset 3
// gives 1 and offset 1 gives 0.
std::size_t previousBoundary(const std::string& text, std::size_t offset) {
    if (offset == 0) return 0;
    --offset;
    while (offset > 0 && continuation(text[offset])) --offset;
    // A "\r\n" pair counts as one step, so the caret can't stop between its halves and an erase
    // removes both.
    if (text[offset] == '\n' && offset > 0 && text[offset - 1] == '\r') --offset;
    return offset;
}

std::size_t nextBoundary(const std::string& text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    bool carriageReturn = text[offset] == '\r';
    ++offset;
    while (offset < text.size() && continuation(text[offset])) ++offset;
    if (carriageReturn && offset < text.size() && text[offset] == '\n') ++offset;
    return offset;
}

// Letters, digits and every non-ASCII character (Chinese has no spaces between words).
bool wordByte(char c) {
    // The cast comes first because std::isalnum is undefined for negative values, which a plain
    // char may hold for bytes from 0x80 up.
    auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || std::isalnum(b) || b == '_';
}

// UTF-16 code units of the character starting at the byte.
std::size_t unitsOf(char lead) { return static_cast<unsigned char>(lead) >= 0xF0 ? 2 : 1; }

// Counts lead bytes only: characters of four bytes (lead 0xF0 or more) need a surrogate pair and
// count 2, shorter ones count 1.
std::size_t utf16Units(std::string_view text) {
    std::size_t units = 0;
    for (char c : text) {
        if (!continuation(c)) units += unitsOf(c);
    }
    return units;
}

// The longest prefix of whole characters within the given number of UTF-16 units.
std::string_view prefixWithin(std::string_view text, std::size_t units) {
    // A character that fits only in part is left out whole. For "a😀" and 2 units, "a" uses 1, the
    // emoji would bring it to 3, and the result is "a".
    std::size_t used = 0, i = 0;
    while (i < text.size()) {
        std::size_t need = unitsOf(text[i]);
        if (used + need > units) break;
        used += need;
        ++i;
        while (i < text.size() && continuation(text[i])) ++i;
    }
    return text.substr(0, i);
}

// Line breaks as '\n'; in a single-line field they become spaces.
std::string normalizeBreaks(std::string_view text, bool multiline) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // Skips the '\n' of a "\r\n" pair so that the pair yields one break, not two. Other
            // control characters below 0x20, except tab, are dropped.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += multiline ? '\n' : ' ';
        } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
            out += c;
        }
    }
    return out;
}

}  // namespace

TextFieldEditor::TextFieldEditor(TextField& field, TextFieldState& state) : field_(field), state_(state) { listen(); }

// Listeners on the stage capture this editor, so a drag still running must be ended before it
// goes.
TextFieldEditor::~TextFieldEditor() { endDrag(); }

void TextFieldEditor::listen() {
    field_.addEventListener(PointerEvent::MOUSE_DOWN, [this](Event& e) {
        if (auto* p = dynamic_cast<PointerEvent*>(&e)) pointerDown(*p);
    });
    field_.addEventListener(PointerEvent::CLICK, [this](Event& e) {
        // A drag that selected text also ends in a click; the link is followed only when nothing
        // is selected.
        if (auto* p = dynamic_cast<PointerEvent*>(&e); p && !state_.hasSelection()) followLink(p->stagePoint());
    });
    field_.addEventListener(TouchEvent::TOUCH_BEGIN, [this](Event& e) {
        auto* t = dynamic_cast<TouchEvent*>(&e);
        // Only the primary touch point places the caret, so further fingers don't make it jump.
        if (!t || !t->isPrimaryTouchPoint() || !field_.focusOnPress() || !field_.stage()) return;
        field_.stage()->setFocus(&field_);
        moveCaret(offsetAtStagePoint(t->stagePoint()), false);
    });
    field_.addEventListener(TouchEvent::TOUCH_TAP, [this](Event& e) {
        if (auto* t = dynamic_cast<TouchEvent*>(&e)) followLink(t->stagePoint());
    });
    field_.addEventListener(
        KeyEvent::KEY_DOWN,
        [this](Event& e) {
            if (auto* k = dynamic_cast<KeyEvent*>(&e); k && !e.defaultPrevented()) keyDown(*k);
        },
        false, kAfterOthers);
    field_.addEventListener(
        TextEvent::TEXT_INPUT,
        [this](Event& e) {
            if (auto* t = dynamic_cast<TextEvent*>(&e); t && !e.defaultPrevented()) textInput(*t);
        },
        false, kAfterOthers);
    // The caret and the selection show only while focused.
    field_.addEventListener(FocusEvent::FOCUS_IN, [this](Event&) { field_.touch(); });
    field_.addEventListener(FocusEvent::FOCUS_OUT, [this](Event&) { field_.touch(); });
    field_.addEventListener(DisplayEvent::REMOVED_FROM_STAGE, [this](Event&) { endDrag(); });
}

bool TextFieldEditor::editable() const { return state_.mode == TextFieldMode::Input; }
bool TextFieldEditor::selectable() const { return state_.selectable; }

// --- pointer

std::size_t TextFieldEditor::offsetAtStagePoint(Point stagePoint, bool* onCharacter) const {
    Point local = field_.globalToLocal(stagePoint);
    return field_.layout().offsetAt(field_.toTextSpace(local), onCharacter);
}

void TextFieldEditor::pointerDown(const PointerEvent& event) {
    if (!selectable() && !editable()) return;
    // With shift held the anchor stays and the selection grows to the pressed point; otherwise the
    // press sets both ends, and the drag then extends from there.
    moveCaret(offsetAtStagePoint(event.stagePoint()), event.shiftKey() && selectable());
    Stage* stage = field_.stage();
    if (!selectable() || !stage) return;
    // Ends a drag left over from an earlier press. Otherwise its listener ids would be overwritten
    // below and those listeners could no longer be removed.
    endDrag();
    dragStage_ = stage;
    // Moves and release are listened for on the stage, not the field, so the drag goes on when the
    // pointer leaves the box.
    dragMove_ = stage->addEventListener(PointerEvent::MOUSE_MOVE, [this](Event& e) {
        if (auto* p = dynamic_cast<PointerEvent*>(&e)) pointerDrag(*p);
    });
    dragUp_ = stage->addEventListener(PointerEvent::MOUSE_UP, [this](Event&) { endDrag(); });
}

void TextFieldEditor::pointerDrag(const PointerEvent& event) {
    // A move without the button means the release was not seen here, so the drag ends now instead
    // of selecting with the button up.
    if (!event.buttonDown()) {
        endDrag();
        return;
    }
    moveCaret(offsetAtStagePoint(event.stagePoint()), true);
}

void TextFieldEditor::endDrag() {
    if (!dragStage_) return;
    // The stage goes away before its children only while it is being destroyed; then the
    // field has no stage any more and the listeners go with the stage.
    if (field_.stage() == dragStage_) {
        dragStage_->removeEventListener(dragMove_);
        dragStage_->removeEventListener(dragUp_);
    }
    // Clearing the stage makes a further call return at once, so several paths may end the same
    // drag.
    dragStage_ = nullptr;
    dragMove_ = dragUp_ = 0;
}

void TextFieldEditor::followLink(Point stagePoint) {
    bool onCharacter = false;
    std::size_t offset = offsetAtStagePoint(stagePoint, &onCharacter);
    // offsetAt gives an offset even for a point beside the text; without this check a click on
    // empty space could open a nearby link.
    if (!onCharacter) return;
    std::string url = state_.content.formatAt(offset, state_.defaultFormat).url.value_or("");
    if (url.empty()) return;
    if (url.rfind(kEventScheme, 0) == 0) {
        TextEvent link(TextEvent::LINK, url.substr(std::char_traits<char>::length(kEventScheme)));
        field_.dispatchEvent(link);
        return;
    }
    Browser::open(url);
}

// --- keys

void TextFieldEditor::keyDown(const KeyEvent& event) {
    if (!selectable() && !editable()) return;
    // A true result means the shortcut took the key, even if it changed nothing. Other keys with
    // ctrl fall through, where ctrl means by word or to the ends of the text.
    if (event.ctrlKey() && shortcut(event)) return;
    bool shift = event.shiftKey() && selectable();
    bool ctrl = event.ctrlKey();
    switch (event.keyCode()) {
        case Keyboard::LEFT: moveCaret(horizontalTarget(false, ctrl, shift), shift); break;
        case Keyboard::RIGHT: moveCaret(horizontalTarget(true, ctrl, shift), shift); break;
        case Keyboard::UP: moveCaret(verticalTarget(false), shift); break;
        case Keyboard::DOWN: moveCaret(verticalTarget(true), shift); break;
        case Keyboard::HOME: moveCaret(ctrl ? 0 : lineEdge(false), shift); break;
        case Keyboard::END: moveCaret(ctrl ? state_.content.size() : lineEdge(true), shift); break;
        case Keyboard::BACKSPACE: eraseBackward(ctrl); break;
        case Keyboard::DELETE_KEY: eraseForward(ctrl); break;
        case Keyboard::ENTER:
            if (editable() && state_.multiline && insert("\n")) notifyChange();
            break;
        default: break;
    }
}

bool TextFieldEditor::shortcut(const KeyEvent& event) {
    switch (event.keyCode()) {
        case 'A':
            if (!selectable()) return true;
            state_.anchor = 0;
            state_.caret = state_.content.size();
            field_.selectionChanged();
            return true;
        case 'C': copy(); return true;
        case 'X': cut(); return true;
        case 'V': paste(); return true;
        default: return false;
    }
}

void TextFieldEditor::moveCaret(std::size_t to, bool extend) {
    state_.caret = std::min(to, state_.content.size());
    if (!extend) state_.anchor = state_.caret;
    field_.selectionChanged();
}

// By word, forward skips the rest of the word and then the gap; backward skips the gap and then
// the word. In "foo, bar" going right from 0 gives 5, and going left from 8 gives 5, then 0.
std::size_t TextFieldEditor::horizontalTarget(bool forward, bool byWord, bool extend) const {
    const std::string& text = state_.content.text();
    // Without shift an arrow first collapses the selection to the side it points to.
    if (state_.hasSelection() && !byWord && !extend) return forward ? state_.selectionEnd() : state_.selectionBegin();
    std::size_t at = state_.caret;
    if (!byWord) return forward ? nextBoundary(text, at) : previousBoundary(text, at);
    if (forward) {
        while (at < text.size() && wordByte(text[at])) at = nextBoundary(text, at);
        while (at < text.size() && !wordByte(text[at])) at = nextBoundary(text, at);
    } else {
        while (at > 0 && !wordByte(text[previousBoundary(text, at)])) at = previousBoundary(text, at);
        while (at > 0 && wordByte(text[previousBoundary(text, at)])) at = previousBoundary(text, at);
    }
    return at;
}

std::size_t TextFieldEditor::verticalTarget(bool down) const {
    const TextLayout& layout = field_.layout();
    int line = layout.lineAt(state_.caret);
    int last = static_cast<int>(layout.lines().size()) - 1;
    // Up on the first line goes to the start of the text and down on the last to its end, which
    // also keeps the line index below in range.
    if (!down && line == 0) return 0;
    if (down && line >= last) return state_.content.size();
    Rect caret = layout.caretRect(state_.caret);
    const TextLine& target = layout.lines()[static_cast<std::size_t>(line + (down ? 1 : -1))];
    // Aims at the caret's x and the middle of the neighbouring line, so that the point falls
    // within that line and not on the edge between two.
    return layout.offsetAt({caret.x, target.y + target.height / 2});
}

std::size_t TextFieldEditor::lineEdge(bool end) const {
    const TextLayout& layout = field_.layout();
    const TextLine& line = layout.lines()[static_cast<std::size_t>(layout.lineAt(state_.caret))];
    return end ? line.end : line.begin;
}

// --- edits

void TextFieldEditor::textInput(TextEvent& event) {
    if (!editable()) return;
    std::string typed = state_.restrict.filter(normalizeBreaks(event.text(), state_.multiline));
    if (insert(std::move(typed))) notifyChange();
}

// Replaces the selection, or inserts at the caret when there is none. Returns false when nothing
// is left to insert, and then the selection stays as it was. It doesn't send "change"; callers do
// so on true.
bool TextFieldEditor::insert(std::string text) {
    if (state_.maxChars > 0) {
        const std::string& current = state_.content.text();
        // Selected text is about to be replaced, so it doesn't count. With maxChars 10, 8 units in
        // the field and 3 selected, 5 are kept and 5 more fit.
        std::size_t kept = utf16Units(current) -
                           utf16Units(std::string_view(current).substr(state_.selectionBegin(),
                                                                       state_.selectionEnd() - state_.selectionBegin()));
        // The program may set text longer than maxChars; the test keeps the unsigned subtraction
        // from wrapping round to a huge room.
        std::size_t room = kept >= static_cast<std::size_t>(state_.maxChars) ? 0 : state_.maxChars - kept;
        text = std::string(prefixWithin(text, room));
    }
    if (text.empty()) return false;
    std::size_t begin = state_.selectionBegin();
    state_.content.replace(begin, state_.selectionEnd(), text, state_.defaultFormat);
    state_.caret = state_.anchor = begin + text.size();
    field_.contentChanged();
    field_.selectionChanged();
    return true;
}

// Unlike insert, this sends "change" itself. An empty range returns early, so Backspace at the
// start or Delete at the end of the text sends nothing.
void TextFieldEditor::erase(std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    state_.content.replace(begin, end, {}, state_.defaultFormat);
    state_.caret = state_.anchor = begin;
    field_.contentChanged();
    field_.selectionChanged();
    notifyChange();
}

void TextFieldEditor::eraseBackward(bool byWord) {
    if (!editable()) return;
    if (state_.hasSelection()) return erase(state_.selectionBegin(), state_.selectionEnd());
    std::size_t from = byWord ? horizontalTarget(false, true, false) : previousBoundary(state_.content.text(), state_.caret);
    erase(from, state_.caret);
}

void TextFieldEditor::eraseForward(bool byWord) {
    if (!editable()) return;
    if (state_.hasSelection()) return erase(state_.selectionBegin(), state_.selectionEnd());
    std::size_t to = byWord ? horizontalTarget(true, true, false) : nextBoundary(state_.content.text(), state_.caret);
    erase(state_.caret, to);
}

void TextFieldEditor::copy() const {
    // A password must not leave the field.
    if (state_.password || !state_.hasSelection()) return;
    Clipboard::current().setText(
        state_.content.text().substr(state_.selectionBegin(), state_.selectionEnd() - state_.selectionBegin()));
}

void TextFieldEditor::cut() {
    // The password test is needed here too: copy would just return, and the erase below would
    // still delete text that never reached the clipboard.
    if (!editable() || state_.password || !state_.hasSelection()) return;
    copy();
    erase(state_.selectionBegin(), state_.selectionEnd());
}

void TextFieldEditor::paste() {
    if (!editable()) return;
    // Pasted text passes the same steps as typed text: breaks are normalized first, then restrict
    // filters the result, and insert cuts it to maxChars.
    std::string pasted = state_.restrict.filter(normalizeBreaks(Clipboard::current().text(), state_.multiline));
    if (insert(std::move(pasted))) notifyChange();
}

void TextFieldEditor::notifyChange() {
    Event change("change", true);
    field_.dispatchEvent(change);
}

}  // namespace platform
