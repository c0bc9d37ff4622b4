/*
 * Shapes and wraps a field's text with pango, then answers where characters, lines and the caret
 * stand. build() makes a new pango layout and ends in measureLines(), which records one TextLine
 * and one pango line for each laid-out line; the queries and draw() read these two parallel lists
 * under the same index. Callers speak in content byte offsets while pango indexes the displayed
 * text, so offsets pass through toDisplay() and fromDisplay(), which differ from identity only for
 * passwords. Query results describe the text as it was at the last build().
 */
#include "platform/display/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/display/TextContent.h"
#include "platform/gfx/CairoPaint.h"

namespace platform {
namespace {

constexpr const char* kBullet = "\xE2\x80\xA2";  // U+2022, three bytes
constexpr std::size_t kBulletSize = 3;
// Sizes come from layouts and HTML as they are written ("-1" read as unsigned is four
// billion); pango refuses sizes past its 32-bit units. Larger than any screen a lesson
// is shown on.
constexpr double kLargestFontSize = 1000;

// Font sizes and line spacings pango can take: NaN gives the smallest.
double saneSize(double size) { return size >= 1 ? std::min(size, kLargestFontSize) : 1; }
// Unlike a size, a spacing may be negative. NaN and infinity become 0, because rounding them to an
// integer in toPango() has no defined result.
double saneSpacing(double pixels) {
    return std::isfinite(pixels) ? std::clamp(pixels, -kLargestFontSize, kLargestFontSize) : 0;
}

double fromPango(int units) { return static_cast<double>(units) / PANGO_SCALE; }
int toPango(double pixels) { return static_cast<int>(std::lround(pixels * PANGO_SCALE)); }

// Widens one 8-bit colour channel to pango's 16 bits. Multiplying by 257 repeats the byte, so 0xFF
// becomes 0xFFFF (255 * 257 = 65535) and 0x80 becomes 0x8080.
std::uint16_t channel(std::uint32_t rgb, int shift) {
    return static_cast<std::uint16_t>(((rgb >> shift) & 0xFF) * 257);
}

// The caller frees the result. The size is set as absolute, so it means pixels and does not scale
// with the font map's resolution.
PangoFontDescription* describe(const TextFormat& f) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, f.font.value_or("sans-serif").c_str());
    pango_font_description_set_absolute_size(d, saneSize(f.size.value_or(12)) * PANGO_SCALE);
    pango_font_description_set_weight(d, f.bold.value_or(false) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, f.italic.value_or(false) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// The list takes ownership of the attribute. The range is in bytes of the displayed text and
// leaves out end.
void addAttribute(PangoAttrList* list, PangoAttribute* attribute, std::size_t begin, std::size_t end) {
    attribute->start_index = static_cast<guint>(begin);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
}

bool sameFont(const TextFormat& a, const TextFormat& b) {
    return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic;
}

// The run's format as pango attributes over display bytes begin..end, leaving out what
// the layout's base format already gives (attributes make shaping slower).
void addRun(PangoAttrList* list, const TextFormat& f, const TextFormat& base, std::size_t begin, std::size_t end) {
    if (!sameFont(f, base)) {
        // The attribute keeps its own copy of the description, so this one is freed here.
        PangoFontDescription* d = describe(f);
        addAttribute(list, pango_attr_font_desc_new(d), begin, end);
        pango_font_description_free(d);
    }
    if (f.color != base.color) {
        std::uint32_t rgb = f.color.value_or(0);
        addAttribute(list, pango_attr_foreground_new(channel(rgb, 16), channel(rgb, 8), channel(rgb, 0)), begin, end);
    }
    // Underline and letter spacing are not part of the base font or colour, so they are added even
    // where the run equals the base format.
    if (f.underline.value_or(false)) addAttribute(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), begin, end);
    if (double spacing = saneSpacing(f.letterSpacing.value_or(0)); spacing != 0)
        addAttribute(list, pango_attr_letter_spacing_new(toPango(spacing)), begin, end);
}

double alignFactor(TextAlign align) {
    switch (align) {
        case TextAlign::Center: return 0.5;
        case TextAlign::Right: return 1;
        case TextAlign::Left: break;
    }
    return 0;
}

}  // namespace

struct TextLayout::Pango {
    PangoLayout* layout = nullptr;
    // The layout's lines in order, kept by measureLines: pango finds a line by number by
    // walking its list, which made every pass over the lines quadratic.
    std::vector<PangoLayoutLine*> lines;
    // The entries in lines belong to the layout and die with it, so only the layout is released.
    ~Pango() {
        if (layout) g_object_unref(layout);
    }
};

// Constructor and destructor are defined here, where Pango is a complete type, as its unique_ptr
// member needs.
TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;

bool TextLayout::built() const { return pango_ != nullptr; }

bool TextLayout::stale() const { return !pango_ || generation_ != TextFontMap::get().generation(); }

void TextLayout::build(const TextContent& content, const TextFormat& empty, const TextLayoutSettings& settings) {
    ++buildCount_;
    TextFontMap& fonts = TextFontMap::get();
    auto pango = std::make_unique<Pango>();
    pango->layout = pango_layout_new(fonts.context(settings.rendering));
    generation_ = fonts.generation();

    characterStarts_.clear();
    std::string display;
    const std::string& text = content.text();
    if (settings.password) {
        // Steps by whole UTF-8 characters, so a character of several bytes still shows one bullet.
        // A line break becomes a bullet too, which leaves a password without paragraph breaks.
        for (std::size_t i = 0; i < text.size(); i = g_utf8_next_char(text.data() + i) - text.data()) {
            characterStarts_.push_back(i);
            display += kBullet;
        }
        // The end offset closes the table, so the end of the text can be mapped as well. It also
        // keeps the table non-empty for an empty password, and a non-empty table is what tells the
        // mapping functions that bullets are shown.
        characterStarts_.push_back(text.size());
    }
    pango_ = std::move(pango);
    PangoLayout* layout = pango_->layout;

    // The first character's format becomes the base of the whole layout, and runs add attributes
    // only where they differ from it. Its colour is kept aside for draw(), since the font
    // description cannot carry one.
    TextFormat first = content.formatAt(0, empty);
    PangoFontDescription* base = describe(first);
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);
    baseColor_ = first.color.value_or(0);
    PangoAttrList* attributes = pango_attr_list_new();
    // The runs hold content offsets; characterStarts_ must be filled by now for toDisplay() to
    // turn them into display bytes.
    for (const TextRun& run : content.runs())
        addRun(attributes, run.format, first, toDisplay(run.begin), toDisplay(run.end));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);

    if (settings.wrapWidth >= 0) {
        // Held to at least one pixel, so a width of 0 still wraps. Words too long for a line are
        // broken between characters.
        pango_layout_set_width(layout, toPango(std::max(1.0, settings.wrapWidth)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    // Pango has one spacing per layout, so the first character's leading applies to every line.
    pango_layout_set_spacing(layout, toPango(saneSpacing(first.leading.value_or(0))));
    // Pango stops at a NUL byte, which would leave the layout shorter than the text its
    // indices are taken from; a NUL shows as a space of the same length.
    if (!settings.password && text.find('\0') != std::string::npos) {
        display = text;
        std::replace(display.begin(), display.end(), '\0', ' ');
    }
    const std::string& shown = settings.password || !display.empty() ? display : text;
    pango_layout_set_text(layout, shown.data(), static_cast<int>(shown.size()));
    measureLines(content, settings);
}

// Lines are placed from their own heights, in doubles: pango's positions are 32-bit
// counts of 1/1024 pixel and wrap past about 2.1 million pixels of text.
void TextLayout::measureLines(const TextContent& content, const TextLayoutSettings& settings) {
    PangoLayout* layout = pango_->layout;
    lines_.clear();
    pango_->lines.clear();
    std::vector<double> factors;
    double widest = 0;
    double top = 0;
    const double spacing = fromPango(pango_layout_get_spacing(layout));
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle placed, own;
        // Only the horizontal position is taken from the placed extents. The line's own extents
        // are relative to its baseline, so own.y is negative above it and its negation is the
        // distance from the line's top to the baseline.
        pango_layout_iter_get_line_extents(it, nullptr, &placed);
        pango_layout_line_get_extents(line, nullptr, &own);
        TextLine l;
        l.begin = fromDisplay(static_cast<std::size_t>(line->start_index));
        l.end = fromDisplay(static_cast<std::size_t>(line->start_index + line->length));
        l.x = fromPango(placed.x);
        l.y = top;
        l.width = fromPango(own.width);
        l.height = fromPango(own.height);
        l.baseline = -fromPango(own.y);
        top += l.height + spacing;
        // Alignment comes from the paragraph's first character, so the wrapped lines of a
        // paragraph share it. The factor is stored because the shift may depend on the widest
        // line, which is known only after this loop.
        TextFormat paragraph = content.formatAt(content.paragraphStart(l.begin), TextFormat::defaults());
        factors.push_back(alignFactor(paragraph.align.value_or(TextAlign::Left)));
        widest = std::max(widest, l.width);
        lines_.push_back(l);
        pango_->lines.push_back(line);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);

    double alignWidth = settings.wrapWidth >= 0 ? settings.wrapWidth
                        : settings.alignWidth >= 0 ? settings.alignWidth
                                                   : widest;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        lines_[i].x += std::max(0.0, (alignWidth - lines_[i].width) * factors[i]);

    // An empty text still has one line with a height, for the caret, but its reported extent is 0
    // × 0.
    textWidth_ = content.empty() ? 0 : widest;
    textHeight_ = content.empty() ? 0 : lines_.back().y + lines_.back().height;
}

std::size_t TextLayout::lineHolding(std::size_t offset) const {
    // The last line that begins at or before the offset: a wrapped line's end belongs to the next.
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                        [](std::size_t o, const TextLine& l) { return o < l.begin; });
    return after == lines_.begin() ? 0 : static_cast<std::size_t>(after - lines_.begin()) - 1;
}

std::size_t TextLayout::lineAtHeight(double y) const {
    const auto below = std::upper_bound(lines_.begin(), lines_.end(), y,
                                        [](double v, const TextLine& l) { return v < l.y + l.height; });
    return std::min(static_cast<std::size_t>(below - lines_.begin()), lines_.size() - 1);
}

int TextLayout::lineAt(std::size_t offset) const {
    if (!pango_) return 0;
    return static_cast<int>(lineHolding(offset));
}

std::size_t TextLayout::offsetAt(Point p, bool* onCharacter) const {
    if (onCharacter) *onCharacter = false;
    if (!pango_ || lines_.empty()) return 0;
    const std::size_t i = lineAtHeight(p.y);
    const TextLine& l = lines_[i];
    PangoLayoutLine* line = pango_->lines[i];
    int index = 0, trailing = 0;
    gboolean inside = pango_layout_line_x_to_index(line, toPango(p.x - l.x), &index, &trailing);
    const char* text = pango_layout_get_text(pango_->layout);
    const char* lineEnd = text + line->start_index + line->length;
    const char* at = text + index;
    // Pango gives the start of the character hit, and a trailing count when the point is in its
    // far half. Stepping over that many characters puts the caret on the nearer side, without
    // leaving the line.
    for (int t = 0; t < trailing && at < lineEnd; ++t) at = g_utf8_next_char(at);
    // The line was chosen as the nearest one, so the point may still lie above, below or beside
    // it; the bounds are checked again here.
    if (onCharacter) {
        *onCharacter = inside && p.y >= l.y && p.y < l.y + l.height && p.x >= l.x && p.x < l.x + l.width;
    }
    return fromDisplay(static_cast<std::size_t>(std::min(at, lineEnd) - text));
}

Rect TextLayout::caretRect(std::size_t offset) const {
    if (!pango_ || lines_.empty()) return {};
    const std::size_t i = lineHolding(offset);
    PangoLayoutLine* line = pango_->lines[i];
    // An offset inside a two-byte line break lies past the line's last character and is held to
    // the line's end: in "ab\r\ncd", offset 3 puts the caret after "b".
    const int index = std::min(static_cast<int>(toDisplay(offset)), line->start_index + line->length);
    int x = 0;
    pango_layout_line_index_to_x(line, index, FALSE, &x);
    const TextLine& l = lines_[i];
    return {l.x + fromPango(x), l.y, 0, l.height};
}

std::vector<Rect> TextLayout::rangeRects(std::size_t begin, std::size_t end) const {
    std::vector<Rect> rects;
    if (!pango_ || begin >= end) return rects;
    for (std::size_t i = lineHolding(begin); i < lines_.size() && lines_[i].begin < end; ++i) {
        const TextLine& l = lines_[i];
        // Clipping to the line keeps pango from extending the range to the layout's edge, which it
        // does for indices outside the line. A line where only the break is selected gives no
        // rectangle.
        std::size_t b = std::max(begin, l.begin), e = std::min(end, l.end);
        if (b >= e) continue;
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(pango_->lines[i], static_cast<int>(toDisplay(b)), static_cast<int>(toDisplay(e)),
                                       &ranges, &count);
        if (count > 0) {
            // Text of mixed direction can give several separate ranges, stored as left and right
            // pairs. They are merged into one rectangle, which also covers the gaps between them.
            int left = ranges[0], right = ranges[1];
            for (int r = 1; r < count; ++r) {
                left = std::min(left, ranges[2 * r]);
                right = std::max(right, ranges[2 * r + 1]);
            }
            rects.push_back({l.x + fromPango(left), l.y, fromPango(right - left), l.height});
        }
        g_free(ranges);
    }
    return rects;
}

void TextLayout::draw(cairo_t* cr) const {
    if (!pango_ || lines_.empty()) return;
    // Runs in the base colour carry no colour attribute: they take the source.
    setSourceColor(cr, baseColor_);
    // Only the lines inside the clip, and one on either side for glyphs that reach past
    // their line: a long text costs what shows of it.
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    const std::size_t first = lineAtHeight(top);
    const std::size_t last = std::min(lineAtHeight(bottom) + 1, lines_.size() - 1);
    // The index is unsigned, so the step back to the previous line is skipped at 0.
    for (std::size_t i = first == 0 ? 0 : first - 1; i <= last; ++i) {
        const TextLine& l = lines_[i];
        // Pango draws a single line from the current point, taken as the left end of its baseline.
        cairo_move_to(cr, l.x, l.y + l.baseline);
        pango_cairo_show_layout_line(cr, pango_->lines[i]);
    }
}

// The position in characterStarts_ counts the bullets before the offset. For a two-byte character
// followed by "1" the table is 0, 2, 3, so offset 2 becomes display byte 3 and the end, 3, becomes
// 6.
std::size_t TextLayout::toDisplay(std::size_t offset) const {
    if (characterStarts_.empty()) return offset;
    auto it = std::lower_bound(characterStarts_.begin(), characterStarts_.end(), offset);
    return static_cast<std::size_t>(it - characterStarts_.begin()) * kBulletSize;
}

std::size_t TextLayout::fromDisplay(std::size_t index) const {
    if (characterStarts_.empty()) return index;
    // Dividing rounds an index within a bullet down to that bullet's character; an index past the
    // end gives the end of the text.
    std::size_t character = std::min(index / kBulletSize, characterStarts_.size() - 1);
    return characterStarts_[character];
}

}  // namespace platform
