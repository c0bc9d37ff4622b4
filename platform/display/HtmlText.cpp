/*
 * Turns a small set of HTML tags into UTF-8 text with format runs, and such content back into
 * markup. Parsing goes once from left to right over a sanitized copy: a stack holds the open tags,
 * and appended text takes the format on top. A closed paragraph's break is held back until more
 * text or another paragraph follows, so a final closing p adds no empty line. Malformed tags fall
 * back to literal text instead of an error. Writing goes paragraph by paragraph, cuts the runs at
 * the paragraph edges and nests the tags so that the reader can undo them.
 */
#include "platform/display/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "platform/io/NumberText.h"
#include "platform/io/Utf8.h"

namespace platform {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// The cast matters for bytes above 0x7F, because isalpha is undefined for a negative char. Since a
// name must start with a letter, the '<' in "a<5" remains text.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':'; }

// Decodes the entity starting at s[at] == '&' into out; returns the offset after it, or
// at when it is no entity (the '&' is then text).
std::size_t decodeEntity(std::string_view s, std::size_t at, std::string& out) {
    std::size_t semi = s.find(';', at);
    // Limits the distance from '&' to ';', so a loose ampersand with a semicolon much later stays
    // text. "&#x10FFFF;" has a distance of 9 and fits.
    if (semi == std::string_view::npos || semi - at > 12) return at;
    std::string_view name = s.substr(at + 1, semi - at - 1);
    static const std::map<std::string_view, std::string_view> named = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    if (auto it = named.find(name); it != named.end()) {
        out += it->second;
        return semi + 1;
    }
    if (name.size() < 2 || name[0] != '#') return at;
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return at;
    std::uint32_t cp = 0;
    for (char c : digits) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : hex && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                      : -1;
        if (d < 0) return at;
        // Cannot wrap: cp is at most 0x110000 here, and sixteen times that plus 15 still fits in
        // 32 bits.
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        if (cp > 0x10FFFF) cp = 0x110000;  // stays out of range, becomes U+FFFD
    }
    Utf8::appendCodePoint(out, cp);
    return semi + 1;
}

// Decodes in one pass and does not look at its own output again, so "&amp;lt;" yields "&lt;" and
// not '<'.
std::string decodeEntities(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '&') {
            std::size_t next = decodeEntity(s, i, out);
            if (next != i) {
                i = next;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    bool selfClosing = false;
    std::map<std::string, std::string> attributes;  // names in lower case, values decoded
};

// Reads the tag starting at s[at] == '<'. Returns the offset after it, or nullopt when
// the '<' starts no well-formed tag.
std::optional<std::size_t> readTag(std::string_view s, std::size_t at, Tag& tag) {
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '/') {
        tag.closing = true;
        ++i;
    }
    // On nullopt the caller discards the partly filled tag, emits just the '<' as text and reads
    // on from the next character.
    if (i >= s.size() || !isNameStart(s[i])) return std::nullopt;
    std::size_t nameStart = i;
    while (i < s.size() && isNameChar(s[i])) ++i;
    tag.name = lower(s.substr(nameStart, i - nameStart));
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size()) return std::nullopt;
        if (s[i] == '>') return i + 1;
        if (s[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        std::size_t attrStart = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/') ++i;
        // The name is empty when '=' comes first. Its value is still consumed, which moves the
        // loop forward, and is then dropped by the check at the end.
        std::string attrName = lower(s.substr(attrStart, i - attrStart));
        while (i < s.size() && isSpace(s[i])) ++i;
        std::string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i >= s.size()) return std::nullopt;
            if (s[i] == '\'' || s[i] == '"') {
                std::size_t close = s.find(s[i], i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                value = decodeEntities(s.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                // An unquoted value ends at white space or '>', so a slash belongs to it: href=a/b
                // gives "a/b".
                std::size_t valueStart = i;
                while (i < s.size() && !isSpace(s[i]) && s[i] != '>') ++i;
                value = decodeEntities(s.substr(valueStart, i - valueStart));
            }
        }
        if (!attrName.empty()) tag.attributes[attrName] = value;
    }
    return std::nullopt;
}

// "#rrggbb", "#rgb", "0xrrggbb" or "rrggbb".
std::optional<std::uint32_t> parseColor(std::string_view v) {
    if (!v.empty() && v[0] == '#') v.remove_prefix(1);
    else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
    // Eight hex digits are the most that 32 bits hold. The mask on return drops the top two of
    // them, so "80FF0000" becomes 0xFF0000.
    if (v.empty() || v.size() > 8) return std::nullopt;
    std::uint32_t rgb = 0;
    for (char c : v) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        rgb = rgb * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    if (v.size() == 3) {
        // Short form: each digit is doubled, since d * 17 equals d * 16 + d. "f80" gives 15, 8, 0,
        // then 255, 136, 0, which is 0xFF8800.
        std::uint32_t r = (rgb >> 8) & 0xF, g = (rgb >> 4) & 0xF, b = rgb & 0xF;
        rgb = (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
    return rgb & 0xFFFFFF;
}

std::optional<double> parseNumber(std::string_view v) {
    double n = NumberText::toNumber(v);
    if (v.empty() || !std::isfinite(n)) return std::nullopt;
    return n;
}

// Holds the state of one parse. An object serves for a single read, which moves the collected text
// and runs out; the base format is held by reference and must outlive the reader.
class HtmlReader {
public:
    explicit HtmlReader(const TextFormat& base) : base_(base) {}

    TextContent read(std::string_view html) {
        std::size_t i = 0;
        while (i < html.size()) {
            char c = html[i];
            if (c == '<') {
                i = markup(html, i);
            } else if (c == '&') {
                // Decoded characters go straight to text(), so an escaped '<' never starts a tag.
                std::string decoded;
                std::size_t next = decodeEntity(html, i, decoded);
                if (next == i) {
                    text("&");  // no entity: the ampersand is text
                    ++i;
                    continue;
                }
                text(decoded);
                i = next;
            } else {
                std::size_t end = html.find_first_of("<&", i);
                if (end == std::string_view::npos) end = html.size();
                text(html.substr(i, end - i));
                i = end;
            }
        }
        TextContent content;
        content.assign(std::move(out_), std::move(runs_), base_);
        return content;
    }

private:
    // format is the complete format in force inside the tag, already merged with the enclosing
    // ones, so popping the entry is enough to restore the outer format.
    struct Open {
        std::string name;
        TextFormat format;
    };

    const TextFormat& current() const { return open_.empty() ? base_ : open_.back().format; }

    std::size_t markup(std::string_view html, std::size_t at) {
        // Comments are tested before other '!' markup because they may contain '>'. When the end
        // marker is missing, the rest of the input is dropped.
        if (html.compare(at, 4, "<!--") == 0) {
            std::size_t end = html.find("-->", at + 4);
            return end == std::string_view::npos ? html.size() : end + 3;
        }
        if (at + 1 < html.size() && (html[at + 1] == '!' || html[at + 1] == '?')) {
            std::size_t end = html.find('>', at);
            return end == std::string_view::npos ? html.size() : end + 1;
        }
        Tag tag;
        auto end = readTag(html, at, tag);
        if (!end) {
            text("<");
            return at + 1;
        }
        if (tag.closing) close(tag.name);
        else openTag(tag);
        return *end;
    }

    void openTag(const Tag& tag) {
        if (tag.name == "br") {
            text("\n");
            return;
        }
        // The break is added before the tag's format is pushed, so it carries the enclosing
        // format. A self-closing p still starts a paragraph but changes no format.
        if (tag.name == "p") startParagraph();
        auto format = formatFor(tag);
        if (!format || tag.selfClosing) return;
        open_.push_back({tag.name, *format});
    }

    // The format inside the tag; nullopt for tags that carry none.
    std::optional<TextFormat> formatFor(const Tag& tag) const {
        TextFormat f = current();
        auto attr = [&](const char* name) -> const std::string* {
            auto it = tag.attributes.find(name);
            return it == tag.attributes.end() ? nullptr : &it->second;
        };
        // Starts from the inherited format and changes just what the tag names. An a tag without
        // href sets an empty url, which switches off an outer link.
        if (tag.name == "b") f.bold = true;
        else if (tag.name == "i") f.italic = true;
        else if (tag.name == "u") f.underline = true;
        else if (tag.name == "a") f.url = attr("href") ? *attr("href") : "";
        else if (tag.name == "p") {
            if (auto* a = attr("align")) {
                if (auto align = textAlignFromName(lower(*a))) f.align = align;
            }
        } else if (tag.name == "font") {
            fontAttributes(f, attr("color"), attr("size"), attr("face"), attr("letterspacing"));
        } else if (tag.name == "textformat") {
            if (auto* a = attr("leading")) {
                if (auto n = parseNumber(*a)) f.leading = *n;
            }
        } else {
            // Such a tag is not put on the stack: its content is still read in the enclosing
            // format, and its closing tag finds no partner of its own.
            return std::nullopt;
        }
        return f;
    }

    static void fontAttributes(TextFormat& f, const std::string* color, const std::string* size,
                               const std::string* face, const std::string* spacing) {
        if (color) {
            if (auto rgb = parseColor(*color)) f.color = *rgb;
        }
        if (size) {
            // A sign makes the size relative to the enclosing one: inside size 20, "-4" gives 16.
            // A result of zero or less is ignored, so "-30" leaves 20, and large results are
            // capped at 1000.
            bool relative = !size->empty() && ((*size)[0] == '+' || (*size)[0] == '-');
            if (auto n = parseNumber(*size)) {
                double px = relative ? f.size.value_or(12) + *n : *n;
                if (px > 0) f.size = std::min(px, 1000.0);
            }
        }
        if (face && !face->empty()) f.font = *face;
        if (spacing) {
            if (auto n = parseNumber(*spacing)) f.letterSpacing = *n;
        }
    }

    void close(const std::string& name) {
        auto it = std::find_if(open_.rbegin(), open_.rend(), [&](const Open& o) { return o.name == name; });
        if (it == open_.rend()) return;
        // next(it).base() is the forward iterator to the found element itself. With b, i and u
        // open, closing i erases i and u and leaves b.
        open_.erase(std::next(it).base(), open_.end());
        if (name == "p") paragraphBreakPending_ = true;
    }

    // At the start of the text or right after a line break nothing is added, unless a closed
    // paragraph is pending. An empty p pair followed by a p holding x therefore gives "\nx", which
    // keeps the empty paragraph.
    void startParagraph() {
        if (paragraphBreakPending_ || (!out_.empty() && !isLineBreak(out_.back()))) {
            paragraphBreakPending_ = false;
            append("\n");
        }
    }

    void text(std::string_view s) {
        if (s.empty()) return;
        if (paragraphBreakPending_) {
            paragraphBreakPending_ = false;
            append("\n");
        }
        append(s);
    }

    void append(std::string_view s) {
        const TextFormat& f = current();
        std::size_t begin = out_.size();
        out_ += s;
        // Keeps the runs contiguous, in order and covering the text, and merges neighbours of
        // equal format. "a&amp;b" arrives in three pieces but becomes one run from 0 to 3, in byte
        // offsets.
        if (!runs_.empty() && runs_.back().end == begin && runs_.back().format == f) runs_.back().end = out_.size();
        else runs_.push_back({begin, out_.size(), f});
    }

    const TextFormat& base_;
    std::vector<Open> open_;
    std::string out_;
    std::vector<TextRun> runs_;
    bool paragraphBreakPending_ = false;
};

// Whole numbers below 1e15 are printed in full, because %g would turn 12345678 into 1.23457e+07.
// Fractions keep six significant digits.
std::string number(double v) {
    char buffer[32];
    if (v == std::floor(v) && std::abs(v) < 1e15) std::snprintf(buffer, sizeof buffer, "%.0f", v);
    else std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string colorText(std::uint32_t rgb) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", rgb & 0xFFFFFF);
    return buffer;
}

std::string alignText(TextAlign align) {
    switch (align) {
        case TextAlign::Center: return "CENTER";
        case TextAlign::Right: return "RIGHT";
        case TextAlign::Left: break;
    }
    return "LEFT";
}

// Spells out size, colour and spacing even when unset, as size 12, black and 0. Tags close in the
// reverse order of opening, which matters because the reader closes everything nested inside a
// closed tag.
void writeSpan(std::string& out, std::string_view text, const TextFormat& f) {
    out += "<FONT FACE=\"" + HtmlText::escape(f.font.value_or("")) + "\" SIZE=\"" + number(f.size.value_or(12)) +
           "\" COLOR=\"" + colorText(f.color.value_or(0)) + "\" LETTERSPACING=\"" +
           number(f.letterSpacing.value_or(0)) + "\">";
    std::string url = f.url.value_or("");
    if (!url.empty()) out += "<A HREF=\"" + HtmlText::escape(url) + "\">";
    if (f.bold.value_or(false)) out += "<B>";
    if (f.italic.value_or(false)) out += "<I>";
    if (f.underline.value_or(false)) out += "<U>";
    out += HtmlText::escape(text);
    if (f.underline.value_or(false)) out += "</U>";
    if (f.italic.value_or(false)) out += "</I>";
    if (f.bold.value_or(false)) out += "</B>";
    if (!url.empty()) out += "</A>";
    out += "</FONT>";
}

void writeParagraph(std::string& out, const TextContent& content, std::size_t begin, std::size_t end,
                    const TextFormat& fallback) {
    // Alignment and leading belong to the whole paragraph, so they come from the format at its
    // first position; differing values later in it are not written.
    TextFormat first = content.formatAt(begin, fallback);
    double leading = first.leading.value_or(0);
    if (leading != 0) out += "<TEXTFORMAT LEADING=\"" + number(leading) + "\">";
    out += "<P ALIGN=\"" + alignText(first.align.value_or(TextAlign::Left)) + "\">";
    bool any = false;
    for (const TextRun& run : content.runs()) {
        // Clips the run to the paragraph: for bytes 2 to 6, a run from 0 to 4 contributes 2 to 4.
        // A run wholly outside gives b >= e.
        std::size_t b = std::max(run.begin, begin), e = std::min(run.end, end);
        if (b >= e) continue;
        writeSpan(out, std::string_view(content.text()).substr(b, e - b), run.format);
        any = true;
    }
    if (!any) writeSpan(out, "", first);
    out += "</P>";
    if (leading != 0) out += "</TEXTFORMAT>";
}

}  // namespace

TextContent HtmlText::parse(std::string_view html, const TextFormat& base) {
    // The reader works on views into this copy, so it has to live until read returns.
    std::string clean = Utf8::sanitize(html);
    return HtmlReader(base).read(clean);
}

std::string HtmlText::write(const TextContent& content, const TextFormat& fallback) {
    const std::string& text = content.text();
    std::string out;
    std::size_t begin = 0;
    while (true) {
        std::size_t end = content.paragraphEnd(begin);
        writeParagraph(out, content, begin, end, fallback);
        if (end >= text.size()) break;
        // Steps over the break, taking "\r\n" as one: for "a\r\nb", end is 1 and begin becomes 3.
        begin = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        if (begin >= text.size()) {
            // A break at the very end leaves one more, empty paragraph.
            writeParagraph(out, content, begin, begin, content.formatAt(text.size(), fallback));
            break;
        }
    }
    return out;
}

// Multi-byte UTF-8 passes unchanged, because its bytes never equal one of these ASCII characters.
// With both kinds of quote escaped, the result can also stand inside a quoted attribute value.
std::string HtmlText::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace platform
