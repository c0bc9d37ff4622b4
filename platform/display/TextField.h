#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display/InputTarget.h"
#include "platform/display/TextFormat.h"

namespace platform {

class TextFieldEditor;
class TextLayout;
struct TextFieldState;

// Display shows text (selectable when asked); Input lets the user edit it.
enum class TextFieldMode { Display, Input };
// How the box follows the text: None keeps it; the others fit it to the text, keeping
// its left edge, centre or right edge in place (with word wrap only the height follows).
enum class TextFit { None, Left, Center, Right };
// How glyphs of embedded fonts are drawn: crisp (hinted to the pixel grid) or smooth.
enum class GlyphSmoothing { Hinted, Smooth };

// A box of text, laid out and drawn with pango: plain or HTML text, display ("display")
// or editable ("input"), with an optional background and border. The text sits inside a
// gutter of 2 pixels and is clipped to the box. Character positions (caretIndex,
// selections, ranges, length, maxChars) count UTF-16 code units, as the toolkit does.
//
// Notifications: "change" (bubbles) after each edit by the user, never after changes made
// by the program; "link" (a TextEvent with the rest of the address) when the user clicks
// an anchor whose address begins with "event:". Other addresses open in the browser.
// Text typed by the user arrives as "textInput" and can be refused by preventDefault().
class TextField : public InputTarget {
public:
    static constexpr double kGutter = 2;

    TextField();
    ~TextField() override;

    // --- content
    std::string text() const;
    void setText(std::string_view text);  // the new text takes defaultTextFormat
    std::string htmlText() const;
    void setHtmlText(std::string_view html);
    void appendText(std::string_view text);
    // Replaces the characters beginIndex..endIndex; the new text takes defaultTextFormat.
    void replaceText(int beginIndex, int endIndex, std::string_view text);
    void replaceSelectedText(std::string_view text);
    int length() const;

    // --- formats
    // The format of text set, typed or inserted from now on (unset members keep theirs).
    const TextFormat& defaultTextFormat() const;
    void setDefaultTextFormat(const TextFormat& format);
    // Applies the set members to characters beginIndex..endIndex (-1: the whole text; one
    // index alone: that character).
    void setTextFormat(const TextFormat& format, int beginIndex = -1, int endIndex = -1);
    // The members every character of the range agrees on.
    TextFormat getTextFormat(int beginIndex = -1, int endIndex = -1) const;
    // The colour of the whole text and of text to come.
    std::uint32_t textColor() const;
    void setTextColor(std::uint32_t rgb);

    // --- behaviour
    TextFieldMode mode() const;
    void setMode(TextFieldMode mode);
    bool selectable() const;
    void setSelectable(bool selectable);
    bool displayAsPassword() const;
    void setDisplayAsPassword(bool password);
    // Enter starts a new line while editing (only) when multiline.
    bool multiline() const;
    void setMultiline(bool multiline);
    bool wordWrap() const;
    void setWordWrap(bool wrap);
    TextFit fit() const;
    void setFit(TextFit fit);
    // Most characters the user may enter (0: no limit); the program is not limited.
    int maxChars() const;
    void setMaxChars(int maxChars);
    // Most characters any field holds, however the text arrives: laying out and drawing
    // cost grows with the text, and a field holds text from layouts and the network. Text
    // past it is cut off with a log line. A setting of the process, 100,000 by default.
    static std::size_t textLimit();
    static void setTextLimit(std::size_t characters);
    // Characters the user may enter (see TextRestrict); "" for any.
    const std::string& restrict() const;
    void setRestrict(std::string_view pattern);
    // Use the families registered at run time (FontRegistry) and glyphSmoothing.
    bool embedFonts() const;
    void setEmbedFonts(bool embed);
    GlyphSmoothing glyphSmoothing() const;
    void setGlyphSmoothing(GlyphSmoothing smoothing);

    // --- box
    bool border() const;
    void setBorder(bool border);
    std::uint32_t borderColor() const;
    void setBorderColor(std::uint32_t rgb);
    bool background() const;
    void setBackground(bool background);
    std::uint32_t backgroundColor() const;
    void setBackgroundColor(std::uint32_t rgb);
    // The box, not the scale.
    void setWidth(double width) override;
    void setHeight(double height) override;
    double boxWidth() const;
    double boxHeight() const;

    // --- measures (of the laid-out text, in pixels, gutter excluded)
    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    // How many times the text has been laid out (shaped, wrapped and measured) so far.
    std::uint64_t layoutCount() const;
    // The index of the character at a point in local coordinates, -1 when none is there.
    int getCharIndexAtPoint(double x, double y) const;

    // --- caret, selection, scrolling
    int caretIndex() const;
    int selectionBeginIndex() const;
    int selectionEndIndex() const;
    // Selects beginIndex..endIndex; the caret goes to endIndex.
    void setSelection(int beginIndex, int endIndex);
    // The first visible line (1-based) and the largest useful value; horizontal scroll in pixels.
    int scrollV() const;
    void setScrollV(int line);
    int maxScrollV() const;
    double scrollH() const;
    void setScrollH(double pixels);
    double maxScrollH() const;

    // --- display object
    void renderContent(cairo_t* cr, double alpha, bool smoothing) const override;
    std::optional<Rect> contentBounds(bool includeStrokes) const override;
    bool hitTestContent(Point local) const override;
    std::optional<std::string> dumpText() const override;

    static const MemberTable& classMembers();

protected:
    const MemberTable& members() const override { return classMembers(); }

private:
    friend class TextFieldEditor;

    // The layout of the current text and settings, made when first needed.
    const TextLayout& layout() const;
    // After the text or its formats changed: new layout, box fitted, redraw.
    void contentChanged();
    void cutToTextLimit();
    // After a setting the layout depends on changed.
    void layoutChanged();
    // After the caret or selection moved: scrolls it into view, redraws.
    void selectionChanged();
    void fitBox();
    void updateFocusOnPress();
    // Local coordinates → text space (gutter and scrolling removed).
    Point toTextSpace(Point local) const;
    double scrollTop() const;

    std::unique_ptr<TextFieldState> state_;
    std::unique_ptr<TextFieldEditor> editor_;
};

const char* textFieldModeName(TextFieldMode mode);
const char* textFitName(TextFit fit);
const char* glyphSmoothingName(GlyphSmoothing smoothing);

}  // namespace platform
