/*
 * Drives a text field with simulated mouse and keyboard input and checks its text, caret,
 * selection, scroll position and the clipboard. The fixture puts one input field on the stage and
 * counts the change events it raises, so a test can tell edits by the user from changes by the
 * program. Tests that send keys first call focus(), which clicks into the field. The notation for
 * allowed characters is also checked on its own, without a field.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "platform/display/Clipboard.h"
#include "platform/display/Keyboard.h"
#include "platform/display/KeyEvent.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TextRestrict.h"

namespace platform::testing {
namespace {

// The field's box starts at (20, 20) and is 200 wide and 30 high; the mouse positions in the tests
// are worked out from these numbers.
class TextEditingTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        // The password test expects an empty clipboard at its end, which says something only if no
        // earlier text is left in it.
        Clipboard::current().setText("");
        field_ = addField(20, 20, 200, 30);
        field_->setMode(TextFieldMode::Input);
        // The listener writes to this fixture, which also holds the field, so changes_ starts at
        // zero for each test.
        field_->addEventListener("change", [this](Event&) { ++changes_; });
    }

    TextField& field() { return *field_; }
    int changes() const { return changes_; }
    // A press and release in the field's box gives it the focus.
    void focus() { input().click(20 + 190, 20 + 15); }
    void key(std::uint32_t code, unsigned modifiers = 0) { input().key(code, 0, modifiers); }
    // The character code of the letter serves as the key code, so callers pass capitals: 'A' is
    // 65.
    void ctrl(char letter) { key(static_cast<std::uint32_t>(letter), KeyCtrl); }

    std::shared_ptr<TextField> field_;
    int changes_ = 0;
};

TEST_F(TextEditingTest, APressGivesTheFieldFocusAndAPressElsewhereTakesItAway) {
    EXPECT_EQ(stage().focus(), nullptr);
    focus();
    EXPECT_EQ(stage().focus(), field_.get());
    // This point lies outside the field's box, which ends at x 220 and y 50.
    input().click(380, 180);
    EXPECT_EQ(stage().focus(), nullptr);
}

TEST_F(TextEditingTest, TypingInsertsAtTheCaretWithOneChangePerEdit) {
    focus();
    // Four characters sent by one type() call count as one edit and raise one change event.
    input().type("lens");
    EXPECT_EQ(field().text(), "lens");
    EXPECT_EQ(changes(), 1);
    key(Keyboard::LEFT);
    key(Keyboard::LEFT);
    // Two steps left from index 4 put the caret at 2, between "le" and "ns". Afterwards it is at
    // 3, although the new character takes three bytes in UTF-8.
    input().type("凸");
    EXPECT_EQ(field().text(), "le凸ns");
    EXPECT_EQ(field().caretIndex(), 3);
    EXPECT_EQ(changes(), 2);

    // Backspace takes the character before the caret, which goes back to 2; Delete then takes the
    // n after it, leaving "les".
    key(Keyboard::BACKSPACE);
    EXPECT_EQ(field().text(), "lens");
    EXPECT_EQ(changes(), 3);
    key(Keyboard::DELETE_KEY);
    EXPECT_EQ(field().text(), "les");
    EXPECT_EQ(changes(), 4);

    // Nothing to delete, moves, and changes by the program raise no change.
    key(Keyboard::HOME);
    key(Keyboard::BACKSPACE);
    key(Keyboard::END);
    key(Keyboard::DELETE_KEY);
    field().setText("set in code");
    field().appendText("!");
    EXPECT_EQ(changes(), 4);
}

// Replacing text keeps the caret and the selection's other end on the same characters
// around the replaced part; ends inside it go to its start. Indices count UTF-16 units
// while the text is kept as UTF-8, hence the accented letters.
TEST_F(TextEditingTest, ReplaceTextMovesTheCaretAndAnchorWithTheText) {
    // The expected anchor and caret belong to a selection whose anchor is 2 and caret 8 in an
    // 11-unit text. Putting "HH" over 0 to 1 adds one unit in front, giving 3 and 9. Replacing 7
    // to 9 swallows the caret, which falls back to 7. Text inserted exactly at one of the ends
    // pushes that end behind it, as from 8 to 10. An end past the text is cut to 11, and an end
    // before the start makes a plain insertion at the start.
    struct Case {
        const char* name;
        int begin, end;
        const char* text;
        const char* expectedText;
        int expectedAnchor, expectedCaret;
    } cases[] = {
        {"before the selection", 0, 1, "HH", "HHéllo wörld", 3, 9},
        {"after the selection", 9, 11, "", "héllo wör", 2, 8},
        {"across the caret", 7, 9, "X", "héllo wXld", 2, 7},
        {"across the anchor", 1, 3, "", "hlo wörld", 1, 6},
        {"the whole text", 0, 11, "new", "new", 0, 0},
        {"inserted at the caret", 8, 8, "ZZ", "héllo wöZZrld", 2, 10},
        {"inserted at the anchor", 2, 2, "ZZ", "héZZllo wörld", 4, 10},
        {"a wider letter for a narrow one", 7, 8, "oe", "héllo woerld", 2, 9},
        {"an end past the text", 9, 50, "!", "héllo wör!", 2, 8},
        {"an end before the start", 3, 1, "_", "hél_lo wörld", 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows use the same field, so the text and the selection are set afresh before each
        // replacement.
        field().setText("héllo wörld");
        field().setSelection(2, 8);
        field().replaceText(c.begin, c.end, c.text);
        const int caret = field().caretIndex();
        // The field tells the two ends in text order, not which one is the anchor; the anchor is
        // the end where the caret is not. When both coincide either answer is right.
        const int anchor =
            caret == field().selectionBeginIndex() ? field().selectionEndIndex() : field().selectionBeginIndex();
        EXPECT_EQ(field().text(), c.expectedText);
        EXPECT_EQ(anchor, c.expectedAnchor);
        EXPECT_EQ(caret, c.expectedCaret);
    }
}

TEST_F(TextEditingTest, ShiftSelectsAndDeleteRemovesTheSelection) {
    field().setText("convex lens");
    focus();
    key(Keyboard::END);
    // The caret goes from 11 to 7 while the anchor stays at 11, which selects "lens".
    for (int i = 0; i < 4; ++i) key(Keyboard::LEFT, KeyShift);
    EXPECT_EQ(field().selectionBeginIndex(), 7);
    EXPECT_EQ(field().selectionEndIndex(), 11);
    key(Keyboard::DELETE_KEY);
    EXPECT_EQ(field().text(), "convex ");
    EXPECT_EQ(changes(), 1);

    // The caret is at 7 after the deletion, so this selects all that is left, "convex ".
    key(Keyboard::HOME, KeyShift);
    input().type("concave ");  // typing replaces the selection
    EXPECT_EQ(field().text(), "concave ");
    EXPECT_EQ(changes(), 2);

    // An arrow without shift collapses the selection to its side.
    key(Keyboard::HOME, KeyShift);
    // The caret is at 0 with "concave " selected. The arrow goes to the right side of the
    // selection, index 8, and not one step on to 1.
    key(Keyboard::RIGHT);
    EXPECT_EQ(field().caretIndex(), 8);
    EXPECT_EQ(field().selectionBeginIndex(), field().selectionEndIndex());
}

TEST_F(TextEditingTest, ClipboardShortcutsCopyCutAndPaste) {
    field().setText("candle");
    focus();
    ctrl('A');
    EXPECT_EQ(field().selectionBeginIndex(), 0);
    EXPECT_EQ(field().selectionEndIndex(), 6);
    ctrl('C');
    EXPECT_EQ(Clipboard::current().text(), "candle");
    EXPECT_EQ(changes(), 0);

    // Cutting is one change and each of the two pastes another, three in all. Pasting leaves the
    // clipboard filled and the caret behind the new text, so the second copy follows the first.
    ctrl('X');
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(changes(), 1);
    ctrl('V');
    ctrl('V');
    EXPECT_EQ(field().text(), "candlecandle");
    EXPECT_EQ(changes(), 3);
}

TEST_F(TextEditingTest, PasteIntoASingleLineFieldKeepsOneLine) {
    Clipboard::current().setText("two\r\nlines");
    focus();
    ctrl('V');
    // The pair \r\n counts as one line break: it becomes a single space here and a single \n in
    // the multiline field below.
    EXPECT_EQ(field().text(), "two lines");
    field().setText("");
    field().setMultiline(true);
    ctrl('V');
    EXPECT_EQ(field().text(), "two\nlines");
}

TEST_F(TextEditingTest, EnterStartsALineOnlyInMultilineFields) {
    focus();
    input().type("a");
    key(Keyboard::ENTER);
    EXPECT_EQ(field().text(), "a");
    field().setMultiline(true);
    key(Keyboard::ENTER);
    input().type("b");
    EXPECT_EQ(field().text(), "a\nb");
    EXPECT_EQ(field().numLines(), 2);
    // Up goes back to the first line, End to its end.
    key(Keyboard::UP);
    key(Keyboard::END);
    // Index 1 is behind the "a" and before the line break.
    EXPECT_EQ(field().caretIndex(), 1);
}

TEST_F(TextEditingTest, MaxCharsAndRestrictLimitWhatTheUserEnters) {
    field().setMaxChars(5);
    field().setRestrict("0-9a-f");
    focus();
    // The two z are dropped and the rest goes in as one edit.
    input().type("12zz3");
    EXPECT_EQ(field().text(), "123");
    // Three of five places are taken, so only the first two letters fit, and they arrive in lower
    // case.
    input().type("ABCD");  // upper case letters fit the lower case ranges
    EXPECT_EQ(field().text(), "123ab");
    EXPECT_EQ(changes(), 2);
    // The field is full, so nothing is inserted and no change event is raised.
    input().type("9");
    EXPECT_EQ(field().text(), "123ab");
    EXPECT_EQ(changes(), 2);

    // Replacing a selection frees its room.
    key(Keyboard::LEFT, KeyShift);
    input().type("f");
    EXPECT_EQ(field().text(), "123af");

    // The program is not limited.
    field().setText("0123456789");
    EXPECT_EQ(field().length(), 10);
}

TEST(TextRestrictTest, FollowsTheFamiliarNotation) {
    struct Case {
        const char* pattern;
        const char* typed;
        const char* kept;
    };
    // An empty pattern lets everything through. A leading ^ allows all but what follows, while a
    // later ^ takes characters out of the allowed ones: a-z^q keeps "uiz" of "quiz". A backslash
    // makes -, ^ or itself an ordinary character. Letters in the wrong case are converted, as "ab"
    // to "AB", and not dropped.
    const Case cases[] = {
        {"", "any thing", "any thing"},
        {"A-Z", "abC1", "ABC"},
        {"^0-9", "a1b2", "ab"},
        {"a-z^q", "quiz", "uiz"},
        {"0-9\\-", "1-2^", "1-2"},
        {"\\^\\\\", "^\\x", "^\\"},
        {"一-龥", "中a文", "中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(TextRestrict(c.pattern).filter(c.typed), c.kept);
    }
}

TEST_F(TextEditingTest, ListenersCanRefuseTypedText) {
    field().addEventListener(TextEvent::TEXT_INPUT, [](Event& e) {
        // The event comes before the text changes, so preventing its default leaves the field as
        // it was and raises no change event.
        if (static_cast<TextEvent&>(e).text() == "x") e.preventDefault();
    });
    focus();
    input().type("x");
    input().type("y");
    EXPECT_EQ(field().text(), "y");
    EXPECT_EQ(changes(), 1);
}

TEST_F(TextEditingTest, DisplayFieldsCanBeSelectedAndCopiedButNotEdited) {
    field().setMode(TextFieldMode::Display);
    field().setText("read only");
    focus();
    EXPECT_EQ(stage().focus(), field_.get());
    input().type("x");
    key(Keyboard::BACKSPACE);
    ctrl('A');
    ctrl('X');
    ctrl('V');
    EXPECT_EQ(field().text(), "read only");
    // The selection made by Ctrl+A has outlived the refused cut and paste, so the copy takes the
    // whole text.
    ctrl('C');
    EXPECT_EQ(Clipboard::current().text(), "read only");
    EXPECT_EQ(changes(), 0);

    // Not selectable either: the press does not even take the focus.
    field().setSelectable(false);
    // The field still has the focus from the press above; without taking it away the last check
    // could not show that the new press gives none.
    stage().setFocus(nullptr);
    focus();
    EXPECT_EQ(stage().focus(), nullptr);
}

TEST_F(TextEditingTest, APasswordCannotBeCopiedOut) {
    field().setDisplayAsPassword(true);
    focus();
    input().type("secret");
    ctrl('A');
    ctrl('C');
    // The cut must not remove the text either, or the user would lose it without a copy.
    ctrl('X');
    EXPECT_EQ(Clipboard::current().text(), "");
    EXPECT_EQ(field().text(), "secret");
}

TEST_F(TextEditingTest, ThePointerPlacesTheCaretAndDragsASelection) {
    field().setText("abcdefghij");
    TextField probe;
    probe.setText("abcde");
    // The box's left edge, the gutter of 2 and the measured width of "abcde" add up to the border
    // between e and f, which is index 5 whatever font is in use.
    double afterE = 20 + 2 + probe.textWidth();
    focus();
    input().click(afterE, 30);
    EXPECT_EQ(field().caretIndex(), 5);

    // One pixel into the text is still nearest to index 0, so the drag selects from 0 to 5.
    input().press(20 + 3, 30);
    input().moveInSteps(afterE, 30, 4);
    input().release(afterE, 30);
    EXPECT_EQ(field().selectionBeginIndex(), 0);
    EXPECT_EQ(field().selectionEndIndex(), 5);
    input().type("Z");
    EXPECT_EQ(field().text(), "Zfghij");
}

TEST_F(TextEditingTest, TheCaretStaysInViewOfAShortBox) {
    focus();
    // The box is narrowed only after focus(), whose click at x 210 would miss a box that ends at
    // 80.
    field().setWidth(60);
    input().type("a long line of text that runs past the box");
    EXPECT_GT(field().scrollH(), 0);
    EXPECT_EQ(field().scrollH(), field().maxScrollH());
    key(Keyboard::HOME);
    EXPECT_EQ(field().scrollH(), 0);

    field().setMultiline(true);
    field().setHeight(24);
    field().setText("");
    // Five rounds leave five filled lines and an empty sixth one, where the caret is.
    for (int i = 0; i < 5; ++i) {
        input().type("line");
        key(Keyboard::ENTER);
    }
    EXPECT_EQ(field().numLines(), 6);
    EXPECT_EQ(field().scrollV(), field().maxScrollV());
    // The check above would also hold if nothing could scroll; this one rules that out.
    EXPECT_GT(field().scrollV(), 1);
}

}  // namespace
}  // namespace platform::testing
