/*
 * Implements a text box that holds formatted text, lays it out, scrolls it and draws it with its
 * selection and caret. The state lives in one TextFieldState shared with the editor; caret and
 * anchor are byte offsets there, while the public indices count UTF-16 units and are converted on
 * the way in and out. Edits end in contentChanged(), which applies the size limit and goes on to
 * layoutChanged(). That only marks the layout dirty; layout() rebuilds it when a measure, a fitted
 * box, a scroll limit or drawing next asks for it.
 */
#include "platform/display/TextField.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MemberTable.h"
#include "platform/display/HtmlText.h"
#include "platform/display/Stage.h"
#include "platform/display/TextFieldEditor.h"
#include "platform/display/TextFieldState.h"
#include "platform/gfx/CairoPaint.h"
#include "platform/io/Utf8.h"

namespace platform {
namespace {

constexpr std::uint32_t kSelectionColor = 0xB4D5FE;

// Negative, infinite and undefined sizes become 0.
double sanePixels(double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; }

}  // namespace

// The state is created before the editor, which is given a reference to it.
TextField::TextField() : state_(std::make_unique<TextFieldState>()) {
    state_->mode = TextFieldMode::Display;
    state_->fit = TextFit::None;
    state_->smoothing = GlyphSmoothing::Hinted;
    editor_ = std::make_unique<TextFieldEditor>(*this, *state_);
    updateFocusOnPress();
}

// Defined here because the owning pointers need the complete state and editor types to delete
// them.
TextField::~TextField() = default;

// --- content

std::string TextField::text() const { return state_->content.text(); }

void TextField::setText(std::string_view text) {
    state_->content.assign(text, state_->defaultFormat);
    // The caret goes to the end without a selection. If the text is then cut to the limit,
    // contentChanged() pulls both offsets back to the new end.
    state_->caret = state_->anchor = state_->content.size();
    contentChanged();
}

std::string TextField::htmlText() const { return HtmlText::write(state_->content, state_->defaultFormat); }

void TextField::setHtmlText(std::string_view html) {
    state_->content = HtmlText::parse(html, state_->defaultFormat);
    state_->caret = state_->anchor = state_->content.size();
    contentChanged();
}

// The caret does not follow the added text: one standing at the old end now stands before the
// addition.
void TextField::appendText(std::string_view text) {
    std::size_t end = state_->content.size();
    state_->content.replace(end, end, text, state_->defaultFormat);
    contentChanged();
}

// A negative begin counts as 0, and an end below begin becomes begin, which makes the call a plain
// insertion. Both offsets are found before the edit, because current refers to the text being
// changed.
void TextField::replaceText(int beginIndex, int endIndex, std::string_view text) {
    const std::string& current = state_->content.text();
    std::size_t begin = Utf8::byteOffset(current, static_cast<std::size_t>(std::max(0, beginIndex)));
    std::size_t end = Utf8::byteOffset(current, static_cast<std::size_t>(std::max(beginIndex, endIndex)));
    std::size_t before = state_->content.size();
    state_->content.replace(begin, end, text, state_->defaultFormat);
    // The caret keeps its place in the text around the replaced part.
    auto shift = [&](std::size_t& offset) {
        // In "abcdef" with 2..4 replaced by "X" the size goes from 6 to 5: a caret at 5 moves to
        // 4, one at 3 falls back to 2, and one at 1 stays. A caret exactly at an insertion point
        // ends up after the insert.
        if (offset >= end) offset = offset + state_->content.size() - before;
        else if (offset > begin) offset = begin;
    };
    shift(state_->caret);
    shift(state_->anchor);
    contentChanged();
}

void TextField::replaceSelectedText(std::string_view text) {
    TextFieldState& s = *state_;
    std::size_t begin = s.selectionBegin();
    // The bytes outside the selection. The size after the edit less these is what was really
    // stored: in "hello" with 1..3 replaced by "XYZ", kept is 3, the new size 6, and the caret
    // lands at 1 + 3 = 4.
    std::size_t kept = s.content.size() - (s.selectionEnd() - begin);
    s.content.replace(begin, s.selectionEnd(), text, s.defaultFormat);
    s.caret = s.anchor = begin + (s.content.size() - kept);
    contentChanged();
}

// A character outside the basic plane counts as two, though it takes four bytes in the content.
int TextField::length() const { return static_cast<int>(Utf8::utf16Length(state_->content.text())); }

// --- formats

const TextFormat& TextField::defaultTextFormat() const { return state_->defaultFormat; }

// The format is laid over the earlier default rather than replacing it. Characters already in the
// text keep the formats of their runs.
void TextField::setDefaultTextFormat(const TextFormat& format) {
    state_->defaultFormat = state_->defaultFormat.overlaid(format);
    // An empty text measures its line with this format.
    if (state_->content.empty()) layoutChanged();
}

// A negative beginIndex means the whole text, and a negative endIndex means the one character at
// beginIndex: (2, -1) covers 2..3. An empty or reversed range changes nothing.
void TextField::setTextFormat(const TextFormat& format, int beginIndex, int endIndex) {
    const std::string& current = state_->content.text();
    std::size_t begin = 0, end = current.size();
    if (beginIndex >= 0) {
        begin = Utf8::byteOffset(current, static_cast<std::size_t>(beginIndex));
        std::size_t last = endIndex >= 0 ? static_cast<std::size_t>(endIndex) : static_cast<std::size_t>(beginIndex) + 1;
        end = Utf8::byteOffset(current, last);
    }
    if (begin >= end) return;
    // Copied, since applyFormat() changes the runs in place and the comparison needs the old ones.
    const std::vector<TextRun> before = state_->content.runs();
    state_->content.applyFormat(begin, end, format);
    // Components re-apply their format after every edit: when that changes nothing, the
    // layout made for the edit stays.
    if (state_->content.runs() == before) return;
    contentChanged();
}

// Reads its indices as setTextFormat() does; an empty range, as in an empty field, answers with
// the default format.
TextFormat TextField::getTextFormat(int beginIndex, int endIndex) const {
    const std::string& current = state_->content.text();
    std::size_t begin = 0, end = current.size();
    if (beginIndex >= 0) {
        begin = Utf8::byteOffset(current, static_cast<std::size_t>(beginIndex));
        std::size_t last = endIndex >= 0 ? static_cast<std::size_t>(endIndex) : static_cast<std::size_t>(beginIndex) + 1;
        end = Utf8::byteOffset(current, last);
    }
    return state_->content.commonFormat(begin, end, state_->defaultFormat);
}

// The first character speaks for the whole field; black stands in when no colour is set.
std::uint32_t TextField::textColor() const {
    return state_->content.formatAt(0, state_->defaultFormat).color.value_or(0);
}

// The colour goes both into the default, for text to come, and over the characters already there.
void TextField::setTextColor(std::uint32_t rgb) {
    TextFormat color;
    color.color = rgb & 0xFFFFFF;
    state_->defaultFormat.color = color.color;
    state_->content.applyFormat(0, state_->content.size(), color);
    contentChanged();
}

// --- behaviour

TextFieldMode TextField::mode() const { return state_->mode; }

void TextField::setMode(TextFieldMode mode) {
    state_->mode = mode;
    updateFocusOnPress();
    // The caret is drawn only in input mode, so a change of mode needs a redraw.
    touch();
}

bool TextField::selectable() const { return state_->selectable; }

void TextField::setSelectable(bool selectable) {
    state_->selectable = selectable;
    // The selection collapses onto the caret, since it can no longer be changed by the user.
    if (!selectable) state_->anchor = state_->caret;
    updateFocusOnPress();
    touch();
}

bool TextField::displayAsPassword() const { return state_->password; }

void TextField::setDisplayAsPassword(bool password) {
    // A repeated value would otherwise cost a new layout, as the flag is one of the layout's
    // settings.
    if (state_->password == password) return;
    state_->password = password;
    layoutChanged();
}

bool TextField::multiline() const { return state_->multiline; }
// Not among the settings layout() reads, so nothing is laid out again.
void TextField::setMultiline(bool multiline) { state_->multiline = multiline; }

bool TextField::wordWrap() const { return state_->wordWrap; }

void TextField::setWordWrap(bool wrap) {
    if (state_->wordWrap == wrap) return;
    state_->wordWrap = wrap;
    // Wrapped lines follow the box's width, so the sideways scroll starts over.
    if (wrap) state_->scrollH = 0;
    layoutChanged();
}

TextFit TextField::fit() const { return state_->fit; }

// Switching to TextFit::None leaves the box at the size it last had, because fitBox() then returns
// at once.
void TextField::setFit(TextFit fit) {
    state_->fit = fit;
    layoutChanged();
}

int TextField::maxChars() const { return state_->maxChars; }
// Text already in the field is not shortened, and a negative limit is stored as 0.
void TextField::setMaxChars(int maxChars) { state_->maxChars = std::max(0, maxChars); }

const std::string& TextField::restrict() const { return state_->restrict.pattern(); }
void TextField::setRestrict(std::string_view pattern) { state_->restrict = TextRestrict(pattern); }

bool TextField::embedFonts() const { return state_->embedFonts; }

void TextField::setEmbedFonts(bool embed) {
    if (state_->embedFonts == embed) return;
    state_->embedFonts = embed;
    layoutChanged();
}

GlyphSmoothing TextField::glyphSmoothing() const { return state_->smoothing; }

void TextField::setGlyphSmoothing(GlyphSmoothing smoothing) {
    // The smoothing takes part in the choice of text rendering in layout(), so a real change needs
    // a rebuild.
    if (state_->smoothing == smoothing) return;
    state_->smoothing = smoothing;
    layoutChanged();
}

// --- box

bool TextField::border() const { return state_->border; }
// The border and background are drawn over and under the text without moving it, so these setters
// redraw but do not lay out.
void TextField::setBorder(bool border) { state_->border = border; touch(); }
std::uint32_t TextField::borderColor() const { return state_->borderColor; }
void TextField::setBorderColor(std::uint32_t rgb) { state_->borderColor = rgb & 0xFFFFFF; touch(); }
bool TextField::background() const { return state_->background; }
void TextField::setBackground(bool background) { state_->background = background; touch(); }
std::uint32_t TextField::backgroundColor() const { return state_->backgroundColor; }
void TextField::setBackgroundColor(std::uint32_t rgb) { state_->backgroundColor = rgb & 0xFFFFFF; touch(); }

// Sizes asked for in the parent's space; the box is in local space.
void TextField::setWidth(double width) {
    // At scale 2 a requested width of 200 gives a box 100 wide; a mirrored object counts with its
    // positive scale. At scale 0 no box could meet the request, so it is ignored.
    double scale = std::abs(scaleX());
    if (!std::isfinite(width) || scale == 0) return;
    touch();
    state_->width = sanePixels(width / scale);
    // With a fit and no word wrap, fitBox() replaces the requested width by the text's own.
    layoutChanged();
}

void TextField::setHeight(double height) {
    double scale = std::abs(scaleY());
    if (!std::isfinite(height) || scale == 0) return;
    touch();
    state_->height = sanePixels(height / scale);
    // The height is no layout setting, so the lines stay as they are; but a taller box shows more
    // of them, which can lower the last scroll position.
    setScrollV(state_->scrollV);
}

double TextField::boxWidth() const { return state_->width; }
double TextField::boxHeight() const { return state_->height; }

// --- measures

double TextField::textWidth() const { return layout().textWidth(); }
double TextField::textHeight() const { return layout().textHeight(); }
int TextField::numLines() const { return static_cast<int>(layout().lines().size()); }
// Reads the counter without going through layout(), so asking never causes a build itself.
std::uint64_t TextField::layoutCount() const { return state_->layout.buildCount(); }

// offsetAt() yields an offset for points beside the text too, so the flag decides between an index
// and -1.
int TextField::getCharIndexAtPoint(double x, double y) const {
    bool onCharacter = false;
    std::size_t offset = layout().offsetAt(toTextSpace({x, y}), &onCharacter);
    if (!onCharacter) return -1;
    return static_cast<int>(Utf8::utf16Offset(state_->content.text(), offset));
}

// --- caret, selection, scrolling

int TextField::caretIndex() const {
    return static_cast<int>(Utf8::utf16Offset(state_->content.text(), state_->caret));
}

int TextField::selectionBeginIndex() const {
    return static_cast<int>(Utf8::utf16Offset(state_->content.text(), state_->selectionBegin()));
}

int TextField::selectionEndIndex() const {
    return static_cast<int>(Utf8::utf16Offset(state_->content.text(), state_->selectionEnd()));
}

// beginIndex becomes the anchor and endIndex the caret, so (5, 2) selects 2..5 with the caret at
// its front. Negative indices count as 0.
void TextField::setSelection(int beginIndex, int endIndex) {
    const std::string& current = state_->content.text();
    state_->anchor = Utf8::byteOffset(current, static_cast<std::size_t>(std::max(0, beginIndex)));
    state_->caret = Utf8::byteOffset(current, static_cast<std::size_t>(std::max(0, endIndex)));
    selectionChanged();
}

int TextField::scrollV() const { return state_->scrollV; }

// Lines count from 1. A value that clamps to the present one causes no redraw.
void TextField::setScrollV(int line) {
    int clamped = std::clamp(line, 1, maxScrollV());
    if (clamped == state_->scrollV) return;
    state_->scrollV = clamped;
    touch();
}

// Finds the first line from which the rest of the text fits the box. Ten lines of 20 in a visible
// height of 60 give 8: from the line at y 140 on, 200 - 140 = 60 remains. If not even the last
// line fits, that line is the limit.
int TextField::maxScrollV() const {
    const TextLayout& l = layout();
    double visible = state_->height - 2 * kGutter;
    const auto& lines = l.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (l.textHeight() - lines[i].y <= visible) return static_cast<int>(i) + 1;
    }
    return static_cast<int>(lines.size());
}

double TextField::scrollH() const { return state_->scrollH; }

void TextField::setScrollH(double pixels) {
    // An infinite or undefined position counts as 0.
    state_->scrollH = std::clamp(std::isfinite(pixels) ? pixels : 0.0, 0.0, maxScrollH());
    touch();
}

// A text 300 wide with 100 of room can scroll by 200; one that fits cannot scroll.
double TextField::maxScrollH() const {
    return std::max(0.0, layout().textWidth() - (state_->width - 2 * kGutter));
}

// --- internals

const TextLayout& TextField::layout() const {
    TextFieldState& s = *state_;
    if (s.layoutDirty || s.layout.stale()) {
        TextLayoutSettings settings;
        double inner = std::max(0.0, s.width - 2 * kGutter);
        // A negative width turns wrapping off.
        settings.wrapWidth = s.wordWrap ? inner : -1;
        // A box that follows the text aligns its lines within the widest one.
        bool fitted = s.fit != TextFit::None && !s.wordWrap;
        settings.alignWidth = fitted ? -1 : inner;
        settings.password = s.password;
        // The smoothing matters only with embedded fonts; without them device rendering is used
        // whatever it says.
        settings.rendering = !s.embedFonts                         ? TextRendering::Device
                             : s.smoothing == GlyphSmoothing::Smooth ? TextRendering::Advanced
                                                                    : TextRendering::Normal;
        s.layout.build(s.content, s.defaultFormat, settings);
        s.layoutDirty = false;
    }
    return s.layout;
}

namespace {
// One limit for all fields, counted in UTF-16 units.
std::size_t textLimitSetting = 100'000;
}  // namespace

std::size_t TextField::textLimit() { return textLimitSetting; }
// Texts already longer are not cut now but when their content next changes.
void TextField::setTextLimit(std::size_t characters) { textLimitSetting = characters; }

void TextField::cutToTextLimit() {
    const std::string& text = state_->content.text();
    if (text.size() <= textLimitSetting) return;  // never fewer bytes than UTF-16 units
    std::size_t cut = Utf8::byteOffset(text, textLimitSetting);
    // A limit inside a pair of UTF-16 units falls after the character: cut before it.
    if (Utf8::utf16Offset(text, cut) > textLimitSetting) {
        // With limit 3 and "ab" followed by a four-byte character, cut is first 6, which stands
        // for 4 units. Stepping back over the continuation bytes stops at 2, the character's first
        // byte, and "ab" remains.
        do --cut;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80);
    }
    // A text with many multi-byte characters can exceed the limit in bytes yet stay within it in
    // units; it is left whole.
    if (cut >= text.size()) return;
    // Counted before the edit, because text refers to the content that is about to be shortened.
    const std::size_t had = Utf8::utf16Length(text);
    state_->content.replace(cut, text.size(), "", state_->defaultFormat);
    trace("[TextField] the text of " + (name().empty() ? std::string("a field") : name()) + " is cut to its first " +
          std::to_string(textLimitSetting) + " of " + std::to_string(had) + " characters");
}

// The common end of content and run changes in this class. The limit comes first, because a cut
// can leave the caret and anchor beyond the end, and the layout must see the final text.
void TextField::contentChanged() {
    cutToTextLimit();
    TextFieldState& s = *state_;
    s.caret = std::min(s.caret, s.content.size());
    s.anchor = std::min(s.anchor, s.content.size());
    layoutChanged();
}

void TextField::layoutChanged() {
    touch();  // first: an auto-sized box may change below
    // Set before fitBox(), which measures through layout() and would otherwise size the box by the
    // old text.
    state_->layoutDirty = true;
    fitBox();
    // Only a scrolled field needs the new layout now; the others lay out when drawn or measured.
    if (state_->scrollV != 1) state_->scrollV = std::clamp(state_->scrollV, 1, std::max(1, maxScrollV()));
    // A shorter text may no longer reach the old sideways scroll position.
    if (state_->scrollH != 0) state_->scrollH = std::clamp(state_->scrollH, 0.0, maxScrollH());
}

// Gives the box the size of its text plus a gutter on each side. With word wrap only the height
// follows, as the width is what the lines were wrapped to.
void TextField::fitBox() {
    TextFieldState& s = *state_;
    if (s.fit == TextFit::None) return;
    const TextLayout& l = layout();
    // An empty text keeps the height of one line, where the caret stands.
    double textHeight = s.content.empty() ? l.lines().front().height : l.textHeight();
    // Rounded up, so that a fraction of a pixel is not clipped off the last line.
    s.height = std::ceil(textHeight) + 2 * kGutter;
    if (s.wordWrap) return;
    double width = std::ceil(l.textWidth()) + 2 * kGutter;
    // The growth is measured in the parent's space, where x lies. Going from 100 to 140 at scale 1
    // moves x left by 20 for Center and by 40 for Right, so the middle or the right edge stays
    // put.
    double grow = (width - s.width) * std::abs(scaleX());
    if (s.fit == TextFit::Center) setX(x() - grow / 2);
    else if (s.fit == TextFit::Right) setX(x() - grow);
    // Stored last, since grow needs the old width. The layout stays valid: without wrapping, a
    // fitted box passes no width to it.
    s.width = width;
}

// Scrolls just far enough to show the caret, after bringing both offsets back within the text.
void TextField::selectionChanged() {
    TextFieldState& s = *state_;
    s.caret = std::min(s.caret, s.content.size());
    s.anchor = std::min(s.anchor, s.content.size());
    const TextLayout& l = layout();
    Rect caret = l.caretRect(s.caret);
    const auto& lines = l.lines();
    int line = l.lineAt(s.caret);
    double visible = s.height - 2 * kGutter;
    // line counts from 0 and scrollV from 1. A caret above the first shown line brings its own
    // line to the top. Below the box, lines leave the top one by one: with lines of 20, a visible
    // height of 60 and a caret bottom at 120, scrollV stops at 4, where 120 - 60 fits. It never
    // passes the caret's own line, even if that is taller than the box.
    if (line + 1 < s.scrollV) s.scrollV = line + 1;
    while (s.scrollV < line + 1 && caret.bottom() - lines[static_cast<std::size_t>(s.scrollV - 1)].y > visible) ++s.scrollV;
    if (!s.wordWrap) {
        double inner = s.width - 2 * kGutter;
        // The caret is brought to the nearer edge: at x 150 with 100 of room and no scroll,
        // scrollH becomes 50.
        if (caret.x < s.scrollH) s.scrollH = caret.x;
        else if (caret.x > s.scrollH + inner) s.scrollH = caret.x - inner;
        s.scrollH = std::clamp(s.scrollH, 0.0, maxScrollH());
    }
    touch();
}

// Must run after each change to the mode or to selectable, as the setting is derived from both.
void TextField::updateFocusOnPress() {
    setFocusOnPress(state_->mode == TextFieldMode::Input || state_->selectable);
}

double TextField::scrollTop() const {
    const auto& lines = layout().lines();
    // Clamped again here because a rebuilt layout may have fewer lines than scrollV was set for.
    std::size_t first = static_cast<std::size_t>(std::clamp(state_->scrollV, 1, static_cast<int>(lines.size())) - 1);
    return lines[first].y;
}

// The reverse of the translation in renderContent(); the two must change together, or clicks would
// land beside the drawn characters.
Point TextField::toTextSpace(Point local) const {
    return {local.x - kGutter + state_->scrollH, local.y - kGutter + scrollTop()};
}

// --- display object

void TextField::renderContent(cairo_t* cr, double alpha, bool) const {
    const TextFieldState& s = *state_;
    if (s.width <= 0 || s.height <= 0 || alpha <= 0) return;
    cairo_save(cr);
    // At partial alpha the field is drawn opaque into a group and blended once at the end.
    // Blending each part by itself would let the background and selection show through the text.
    if (alpha < 1) cairo_push_group(cr);
    if (s.background) {
        setSourceColor(cr, s.backgroundColor);
        cairo_rectangle(cr, 0, 0, s.width, s.height);
        cairo_fill(cr);
    }
    // This inner state confines the clip and the scroll translation to the text, so the border
    // below is drawn in plain box coordinates.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_clip(cr);
    cairo_translate(cr, kGutter - s.scrollH, kGutter - scrollTop());
    const TextLayout& l = layout();
    bool focused = stage() && stage()->focus() == this;
    // The selection is filled before the text, so the characters stay readable on top of it. An
    // unfocused field keeps its selection but does not show it.
    if (focused && s.hasSelection()) {
        setSourceColor(cr, kSelectionColor);
        for (const Rect& r : l.rangeRects(s.selectionBegin(), s.selectionEnd())) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_fill(cr);
    }
    l.draw(cr);
    // A caret appears only where typing is possible and nothing is selected; it takes the colour
    // of the text at its offset.
    if (focused && s.mode == TextFieldMode::Input && !s.hasSelection()) {
        Rect caret = l.caretRect(s.caret);
        setSourceColor(cr, s.content.formatAt(s.caret, s.defaultFormat).color.value_or(0));
        cairo_rectangle(cr, std::floor(caret.x), caret.y, 1, caret.height);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    if (s.border) {
        setSourceColor(cr, s.borderColor);
        cairo_set_line_width(cr, 1);
        // The half-pixel inset keeps a line of width 1 inside the box: for a width of 100 it runs
        // from 0.5 to 99.5 and covers 0..100.
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, s.width - 1), std::max(0.0, s.height - 1));
        cairo_stroke(cr);
    }
    if (alpha < 1) {
        // Matches the push above, which was made under the same condition; an unpaired group would
        // upset the saved states.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

// The box alone counts, whatever the text in it measures.
std::optional<Rect> TextField::contentBounds(bool) const { return Rect{0, 0, state_->width, state_->height}; }

// The right and bottom edges lie outside, so boxes set side by side do not both claim a point.
// Empty parts of the box are hit as well.
bool TextField::hitTestContent(Point local) const {
    return local.x >= 0 && local.y >= 0 && local.x < state_->width && local.y < state_->height;
}

// A dump is written to files and logs: a password shows as its bullets there too.
std::optional<std::string> TextField::dumpText() const {
    if (!state_->password) return text();
    std::string bullets;
    for (char c : state_->content.text()) {
        // UTF-8 continuation bytes are skipped, so a two-byte "é" gives one bullet, not two.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) bullets += "\xE2\x80\xA2";
    }
    return bullets;
}

// --- names

const char* textFieldModeName(TextFieldMode mode) { return mode == TextFieldMode::Input ? "input" : "display"; }

// Yields the names that textFitFromValue() reads, so a value read from the property can be set
// again.
const char* textFitName(TextFit fit) {
    switch (fit) {
        case TextFit::Left: return "left";
        case TextFit::Center: return "center";
        case TextFit::Right: return "right";
        case TextFit::None: break;
    }
    return "none";
}

const char* glyphSmoothingName(GlyphSmoothing smoothing) { return smoothing == GlyphSmoothing::Smooth ? "smooth" : "hinted"; }

namespace {

// Accepts a boolean as well: true fits as "left" and false turns fitting off, as does any unknown
// name.
TextFit textFitFromValue(const Value& v) {
    if (v.isBool()) return v.asBool() ? TextFit::Left : TextFit::None;
    std::string name = v.toString();
    if (name == "left") return TextFit::Left;
    if (name == "center") return TextFit::Center;
    if (name == "right") return TextFit::Right;
    return TextFit::None;
}

// Null means no text, rather than the word a conversion might make of it.
std::string textOf(const Value& v) { return v.isNull() ? std::string() : v.toString(); }
// Goes through a signed 64-bit integer because converting a negative double straight to an
// unsigned type is undefined; -1 becomes 0xFFFFFF.
std::uint32_t colorOf(const Value& v) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(v.toNumber())) & 0xFFFFFF; }

}  // namespace

const MemberTable& TextField::classMembers() {
    using T = TextField;
    // Built once, on the first call, and linked to the table of InputTarget for inherited members.
    // The accessors go through the public methods, so a change by name is clamped, laid out and
    // redrawn like a direct call. Null clears "text" but leaves "htmlText" as it was.
    static const auto table =
        MemberTableOf<T>("TextField", &InputTarget::classMembers())
            .property("text", [](const T& t) { return t.text(); }, [](T& t, const Value& v) { t.setText(textOf(v)); })
            .property("htmlText", [](const T& t) { return t.htmlText(); },
                      [](T& t, const Value& v) { if (!v.isNull()) t.setHtmlText(v.toString()); })
            .property("textColor", [](const T& t) { return t.textColor(); },
                      [](T& t, const Value& v) { t.setTextColor(colorOf(v)); })
            .property("mode", [](const T& t) { return textFieldModeName(t.mode()); },
                      [](T& t, const Value& v) {
                          // Anything other than "input" selects display mode.
                          t.setMode(v.toString() == "input" ? TextFieldMode::Input : TextFieldMode::Display);
                      })
            .property("selectable", [](const T& t) { return t.selectable(); },
                      [](T& t, const Value& v) { t.setSelectable(v.toBool()); })
            .property("displayAsPassword", [](const T& t) { return t.displayAsPassword(); },
                      [](T& t, const Value& v) { t.setDisplayAsPassword(v.toBool()); })
            .property("multiline", [](const T& t) { return t.multiline(); },
                      [](T& t, const Value& v) { t.setMultiline(v.toBool()); })
            .property("wordWrap", [](const T& t) { return t.wordWrap(); },
                      [](T& t, const Value& v) { t.setWordWrap(v.toBool()); })
            .property("fit", [](const T& t) { return textFitName(t.fit()); },
                      [](T& t, const Value& v) { t.setFit(textFitFromValue(v)); })
            .property("maxChars", [](const T& t) { return t.maxChars(); },
                      [](T& t, const Value& v) { t.setMaxChars(v.toInt()); })
            .property("restrict", [](const T& t) { return t.restrict(); },
                      [](T& t, const Value& v) { t.setRestrict(textOf(v)); })
            .property("embedFonts", [](const T& t) { return t.embedFonts(); },
                      [](T& t, const Value& v) { t.setEmbedFonts(v.toBool()); })
            .property("glyphSmoothing", [](const T& t) { return glyphSmoothingName(t.glyphSmoothing()); },
                      [](T& t, const Value& v) {
                          t.setGlyphSmoothing(v.toString() == "smooth" ? GlyphSmoothing::Smooth : GlyphSmoothing::Hinted);
                      })
            .property("border", [](const T& t) { return t.border(); }, [](T& t, const Value& v) { t.setBorder(v.toBool()); })
            .property("borderColor", [](const T& t) { return t.borderColor(); },
                      [](T& t, const Value& v) { t.setBorderColor(colorOf(v)); })
            .property("background", [](const T& t) { return t.background(); },
                      [](T& t, const Value& v) { t.setBackground(v.toBool()); })
            .property("backgroundColor", [](const T& t) { return t.backgroundColor(); },
                      [](T& t, const Value& v) { t.setBackgroundColor(colorOf(v)); })
            .property("defaultTextFormat", [](const T& t) { return t.defaultTextFormat().toValue(); },
                      [](T& t, const Value& v) { t.setDefaultTextFormat(TextFormat::fromValue(v)); })
            .getter("textWidth", [](const T& t) { return t.textWidth(); })
            .getter("textHeight", [](const T& t) { return t.textHeight(); })
            .getter("numLines", [](const T& t) { return t.numLines(); })
            .getter("length", [](const T& t) { return t.length(); })
            .getter("caretIndex", [](const T& t) { return t.caretIndex(); })
            .getter("selectionBeginIndex", [](const T& t) { return t.selectionBeginIndex(); })
            .getter("selectionEndIndex", [](const T& t) { return t.selectionEndIndex(); })
            .property("scrollV", [](const T& t) { return t.scrollV(); }, [](T& t, const Value& v) { t.setScrollV(v.toInt()); })
            .getter("maxScrollV", [](const T& t) { return t.maxScrollV(); })
            .property("scrollH", [](const T& t) { return t.scrollH(); },
                      [](T& t, const Value& v) { t.setScrollH(v.toNumber()); })
            .getter("maxScrollH", [](const T& t) { return t.maxScrollH(); })
            .method("appendText", [](T& t, const ValueList& a) { t.appendText(a.empty() ? "" : textOf(a[0])); })
            .method("replaceSelectedText",
                    [](T& t, const ValueList& a) { t.replaceSelectedText(a.empty() ? "" : textOf(a[0])); })
            .method("replaceText",
                    [](T& t, const ValueList& a) {
                        // A call with too few arguments is ignored.
                        if (a.size() >= 3) t.replaceText(a[0].toInt(), a[1].toInt(), textOf(a[2]));
                    })
            .method("setSelection",
                    [](T& t, const ValueList& a) {
                        if (a.size() >= 2) t.setSelection(a[0].toInt(), a[1].toInt());
                    })
            .method("setTextFormat",
                    [](T& t, const ValueList& a) {
                        if (a.empty()) return;
                        // Left-out indices become -1, so a format alone applies to the whole text
                        // and a format with one index to a single character.
                        t.setTextFormat(TextFormat::fromValue(a[0]), a.size() > 1 ? a[1].toInt() : -1,
                                        a.size() > 2 ? a[2].toInt() : -1);
                    })
            .method("getTextFormat", [](T& t, const ValueList& a) {
                // The same defaults hold here: without arguments the answer covers the whole text.
                return t.getTextFormat(a.size() > 0 ? a[0].toInt() : -1, a.size() > 1 ? a[1].toInt() : -1).toValue();
            });
    return table;
}

}  // namespace platform
