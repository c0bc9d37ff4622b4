/*
 * Implements text functions that work on UTF-8 input at two levels. Plain searching, cutting and
 * escaping run on the bytes, while widths, case, white space and edit distance are handled on
 * UTF-16 units: TextUnits converts the text, the helpers in the unnamed namespace do the shared
 * work, and the result is converted back. Inputs are not modified, and no call depends on an
 * earlier one. Some functions build on others: block() shortens pieces with truncate(), and
 * similarity() scales the result of editDistance().
 */
#include "toolkit/util/StringUtil.h"

#include <algorithm>
#include <chrono>
#include <regex>
#include <set>

#include "toolkit/util/TextUnits.h"

namespace halvern::util {

namespace {

using U16 = std::u16string;
using T = TextUnits;

U16 trimLeftUnits(U16 s) {
    std::size_t start = 0;
    while (start < s.size() && T::isSpace(s[start])) ++start;
    // For a text of nothing but white space start equals the size, which substr accepts and
    // answers with an empty string.
    return s.substr(start);
}

U16 trimRightUnits(U16 s) {
    std::size_t end = s.size();
    while (end > 0 && T::isSpace(s[end - 1])) --end;
    s.resize(end);
    return s;
}

// Occurrences of c in s, left to right and not overlapping; case folded when asked.
std::vector<std::size_t> occurrences(const U16& s, const U16& c, bool caseSensitive) {
    std::vector<std::size_t> found;
    // An empty needle is found at every position and would never move the search forward, so the
    // loop below would not end.
    if (c.empty()) return found;
    const U16 hay = caseSensitive ? s : T::lower(s);
    const U16 needle = caseSensitive ? c : T::lower(c);
    // The search resumes behind the whole match: "aa" in "aaa" is found once, at 0, and not again
    // at 1.
    for (std::size_t at = hay.find(needle); at != U16::npos; at = hay.find(needle, at + needle.size())) {
        found.push_back(at);
    }
    return found;
}

// Only the first unit of pad is used, so a pad of "ab" fills with "a". An empty pad fills nothing,
// and the justified text then stays shorter than the width asked for.
U16 padding(std::string_view pad, std::size_t count) {
    U16 units = T::of(pad);
    return units.empty() ? U16() : U16(count, units.front());
}

// A placeholder "{digits}" at position at: its index (or -1 when too large) and its length.
bool placeholderAt(const U16& s, std::size_t at, long long& index, std::size_t& length) {
    if (s[at] != u'{') return false;
    std::size_t end = at + 1;
    long long value = 0;
    while (end < s.size() && s[end] >= u'0' && s[end] <= u'9') {
        // Once the index passes the limit it turns to -1 and stays there, while the remaining
        // digits are still consumed so that length covers the whole placeholder. For
        // "{2147483648}" the value reaches 214748364 after nine digits, and the tenth makes it -1
        // instead of letting a long number overflow.
        if (value >= 0) value = value > 100000000 ? -1 : value * 10 + (s[end] - u'0');
        ++end;
    }
    // At least one digit and a closing brace are required, so "{}" and "{12" are ordinary text.
    if (end == at + 1 || end >= s.size() || s[end] != u'}') return false;
    index = value;
    length = end + 1 - at;
    return true;
}

std::u16string replaceAll(const U16& s, const U16& from, const U16& to) {
    if (from.empty()) return s;
    U16 out;
    std::size_t start = 0;
    for (std::size_t at = s.find(from); at != U16::npos; at = s.find(from, start)) {
        out.append(s, start, at - start).append(to);
        // Searching goes on in the source behind the match, so a replacement that contains the
        // searched text is not replaced again within this call.
        start = at + from.size();
    }
    return out.append(s, start);
}

bool sameIgnoringCase(const U16& a, const U16& b) { return T::lower(a) == T::lower(b); }

std::vector<U16> split(const U16& s, const U16& delim) {
    std::vector<U16> parts;
    // An empty delimiter cuts the text into single units; with any other, an empty text gives one
    // empty part.
    if (delim.empty()) {
        for (char16_t c : s) parts.emplace_back(1, c);
        return parts;
    }
    std::size_t start = 0;
    for (std::size_t at = s.find(delim); at != U16::npos; at = s.find(delim, start)) {
        parts.push_back(s.substr(start, at - start));
        start = at + delim.size();
    }
    parts.push_back(s.substr(start));
    return parts;
}

}  // namespace

// --- search and cut

std::string StringUtil::afterFirst(std::string_view s, std::string_view c) {
    auto at = s.find(c);
    // An absent c and a c at the very end of s both give an empty string, so the caller cannot
    // tell the two apart.
    return at == std::string_view::npos ? "" : std::string(s.substr(at + c.size()));
}

std::string StringUtil::afterLast(std::string_view s, std::string_view c) {
    auto at = s.rfind(c);
    return at == std::string_view::npos ? "" : std::string(s.substr(at + c.size()));
}

std::string StringUtil::beforeFirst(std::string_view s, std::string_view c) {
    auto at = s.find(c);
    return at == std::string_view::npos ? "" : std::string(s.substr(0, at));
}

std::string StringUtil::beforeLast(std::string_view s, std::string_view c) {
    auto at = s.rfind(c);
    return at == std::string_view::npos ? "" : std::string(s.substr(0, at));
}

std::string StringUtil::between(std::string_view s, std::string_view start, std::string_view end) {
    auto from = s.find(start);
    if (from == std::string_view::npos) return "";
    from += start.size();
    // The end mark is looked for only behind the start mark, which lets both be the same: between
    // "a|b|c" and the marks "|" and "|" lies "b".
    auto to = s.find(end, from);
    return to == std::string_view::npos ? "" : std::string(s.substr(from, to - from));
}

bool StringUtil::beginsWith(std::string_view s, std::string_view b) { return s.starts_with(b); }

bool StringUtil::endsWith(std::string_view s, std::string_view e) {
    // Wide characters so that "." stands for one character, not one byte.
    try {
        std::wstring pattern, subject;
        for (char16_t c : T::of(e)) pattern.push_back(static_cast<wchar_t>(c));
        for (char16_t c : T::of(s)) subject.push_back(static_cast<wchar_t>(c));
        std::wregex re(pattern + L"$", std::regex::ECMAScript);
        return std::regex_search(subject, re);
    } catch (const std::regex_error&) {
        return false;
    }
}

bool StringUtil::contains(std::string_view s, std::string_view c) { return s.find(c) != std::string_view::npos; }

std::uint32_t StringUtil::countOf(std::string_view s, std::string_view c, bool caseSensitive) {
    return static_cast<std::uint32_t>(occurrences(T::of(s), T::of(c), caseSensitive).size());
}

std::vector<std::string> StringUtil::splitAt(std::string_view s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = s.find(separator, start);
        if (end == std::string_view::npos) {
            // The rest is added even when it is empty, so the list has at least one part: "" gives
            // one empty part and "a," gives "a" and "".
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
}

// --- justifying

std::string StringUtil::ljust(std::string_view s, std::uint32_t width, std::string_view pad) {
    U16 units = T::of(s);
    // A text that already fills the width is returned whole; justifying never cuts.
    if (units.size() >= width) return std::string(s);
    return T::text(units + padding(pad, width - units.size()));
}

std::string StringUtil::rjust(std::string_view s, std::uint32_t width, std::string_view pad) {
    U16 units = T::of(s);
    if (units.size() >= width) return std::string(s);
    return T::text(padding(pad, width - units.size()) + units);
}

std::string StringUtil::center(std::string_view s, std::uint32_t width, std::string_view pad) {
    U16 units = T::of(s);
    if (units.size() >= width) return std::string(s);
    std::size_t missing = width - units.size();
    // The halving rounds down, so an odd unit goes to the back: "ab" centred in 5 misses 3 and
    // gets one pad in front and two behind.
    std::size_t front = missing / 2;
    return T::text(padding(pad, front) + units + padding(pad, missing - front));
}

std::string StringUtil::padLeft(std::string_view s, std::string_view padChar, std::uint32_t length) {
    U16 units = T::of(s), pad = T::of(padChar);
    // Without this an empty pad would leave the size unchanged and the loop would never end. The
    // pad is added whole, so the result can exceed the length: "7" padded with "ab" to 4 grows to
    // "ab7" and then to "abab7".
    if (pad.empty()) return std::string(s);
    while (units.size() < length) units = pad + units;
    return T::text(units);
}

std::string StringUtil::padRight(std::string_view s, std::string_view padChar, std::uint32_t length) {
    U16 units = T::of(s), pad = T::of(padChar);
    if (pad.empty()) return std::string(s);
    while (units.size() < length) units += pad;
    return T::text(units);
}

std::string StringUtil::repeat(std::string_view s, std::uint32_t count) {
    std::string out;
    out.reserve(s.size() * count);
    for (std::uint32_t i = 0; i < count; ++i) out.append(s);
    return out;
}

// --- white space

std::string StringUtil::trim(std::string_view s) { return T::text(trimRightUnits(trimLeftUnits(T::of(s)))); }
std::string StringUtil::trimLeft(std::string_view s) { return T::text(trimLeftUnits(T::of(s))); }
std::string StringUtil::trimRight(std::string_view s) { return T::text(trimRightUnits(T::of(s))); }

std::string StringUtil::removeExtraWhitespace(std::string_view s) {
    U16 units = trimRightUnits(trimLeftUnits(T::of(s))), out;
    // A white space unit is written, as a plain blank, only when the unit before it is not white
    // space. A run of blanks, tabs or line breaks therefore shrinks to a single blank.
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!T::isSpace(units[i])) out.push_back(units[i]);
        else if (!T::isSpace(units[i - 1])) out.push_back(u' ');  // i > 0: the text is trimmed
    }
    return T::text(out);
}

bool StringUtil::hasText(std::string_view s) {
    U16 units = T::of(s);
    return std::any_of(units.begin(), units.end(), [](char16_t c) { return !T::isSpace(c); });
}

bool StringUtil::isEmpty(std::string_view s) { return s.empty(); }

// --- case

std::string StringUtil::capitalize(std::string_view s, bool everyWord) {
    // Leading white space is dropped from the result and not just skipped, so the first unit is
    // the start of the first word.
    U16 units = trimLeftUnits(T::of(s));
    if (units.empty()) return "";
    if (!everyWord) {
        if (T::isWord(units[0])) units[0] = T::upper(units[0]);
        return T::text(units);
    }
    units[0] = T::upper(units[0]);
    for (std::size_t i = 1; i < units.size(); ++i) {
        // A word starts at a unit that follows white space; a letter after a hyphen or another
        // mark is left as it is.
        if (T::isSpace(units[i - 1]) && !T::isSpace(units[i])) units[i] = T::upper(units[i]);
    }
    return T::text(units);
}

std::string StringUtil::properCase(std::string_view s) {
    U16 units = T::lower(T::of(s));
    auto word = std::find_if(units.begin(), units.end(), T::isWord);
    if (word != units.end()) *word = T::upper(*word);
    for (std::size_t i = 0; i < units.size(); ++i) {
        // An i counts as alone when neither neighbour is a word character, with the ends of the
        // text counting as borders, so the i in "it" is left. The loop stops after the first one
        // it raises.
        bool alone = units[i] == u'i' && (i == 0 || !T::isWord(units[i - 1])) &&
                     (i + 1 == units.size() || !T::isWord(units[i + 1]));
        if (alone) {
            units[i] = u'I';
            break;
        }
    }
    return T::text(units);
}

std::string StringUtil::swapCase(std::string_view s) {
    U16 units = T::of(s);
    auto word = std::find_if(units.begin(), units.end(), T::isWord);
    // Only the first word character changes. A unit that equals its own upper form is taken as
    // upper case and lowered; a digit equals both forms and stays the same.
    if (word != units.end()) *word = T::upper(*word) == *word ? T::lower(*word) : T::upper(*word);
    return T::text(units);
}

// --- transformations

std::string StringUtil::reverse(std::string_view s) {
    U16 units = T::of(s);
    std::reverse(units.begin(), units.end());
    // Keep each surrogate pair in its order so that characters outside the BMP survive.
    for (std::size_t i = 0; i + 1 < units.size(); ++i) {
        // Reversing the units leaves a pair with its low half first. Swapping restores the order,
        // and the extra step moves past the pair so its second half is not compared with the next
        // unit.
        if (units[i] >= 0xDC00 && units[i] <= 0xDFFF && units[i + 1] >= 0xD800 && units[i + 1] <= 0xDBFF) {
            std::swap(units[i], units[i + 1]);
            ++i;
        }
    }
    return T::text(units);
}

std::string StringUtil::reverseWords(std::string_view s) {
    U16 units = T::of(s), out;
    std::vector<U16> words(1);
    bool inSpace = false;
    for (char16_t c : units) {
        if (!T::isSpace(c)) words.back().push_back(c);
        else if (!inSpace) words.emplace_back();
        inSpace = T::isSpace(c);
    }
    for (auto word = words.rbegin(); word != words.rend(); ++word) out += *word;
    return T::text(out);
}

std::string StringUtil::stripTags(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        // A tag needs a closing ">" with something before it. A lone "<" and the empty "<>" are
        // kept as text: "a<b>c<>" becomes "ac<>".
        std::size_t close = s[i] == '<' ? s.find('>', i + 1) : std::string_view::npos;
        if (close != std::string_view::npos && close > i + 1) {
            i = close + 1;
        } else {
            out.push_back(s[i]);
            ++i;
        }
    }
    return out;
}

std::string StringUtil::quote(std::string_view s) {
    std::string out = "\"";
    // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character never equal
    // one of these ASCII characters.
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '"': out += "\\\""; break;
            default: out.push_back(c);
        }
    }
    return out + "\"";
}

std::string StringUtil::remove(std::string_view s, std::string_view r, bool caseSensitive) {
    U16 units = T::of(s), part = T::of(r), out;
    std::size_t start = 0;
    // The positions may come from a lowered copy but are used to cut the original, so lowering
    // must not change the number of units.
    for (std::size_t at : occurrences(units, part, caseSensitive)) {
        out.append(units, start, at - start);
        start = at + part.size();
    }
    return T::text(out.append(units, start));
}

std::string StringUtil::truncate(std::string_view s, std::uint32_t length, std::string_view suffix) {
    U16 units = T::of(s);
    // Zero stands for the text's own length. The suffix still has to fit into it, so 10 units with
    // "..." keep at most 7.
    if (length == 0) length = static_cast<std::uint32_t>(units.size());
    std::uint32_t keep = length - static_cast<std::uint32_t>(T::of(suffix).size());  // may wrap: no cut
    if (units.size() <= keep) return std::string(s);
    U16 cut = units.substr(0, keep);
    // When the cut does not fall right before white space, the broken word at its end is dropped.
    // "hello world" cut to 10 keeps 7 units, "hello w", and since an "o" follows, it goes back to
    // "hello" and gives "hello...". A first word longer than the kept part disappears, leaving the
    // suffix alone.
    if (!T::isSpace(units[keep])) {
        std::size_t end = cut.size();
        if (end > 0 && T::isWord(cut[end - 1])) {
            while (end > 0 && T::isWord(cut[end - 1])) --end;
        } else {
            while (end > 0 && T::isSpace(cut[end - 1])) --end;
        }
        cut = trimRightUnits(cut.substr(0, end));
    }
    return T::text(cut) + std::string(suffix);
}

std::vector<std::string> StringUtil::block(std::string_view s, std::uint32_t length, std::string_view delim) {
    std::vector<std::string> blocks;
    // A text without the delimiter gives an empty list too, not one block with the whole text.
    if (length == 0 || !contains(s, delim)) return blocks;
    U16 units = T::of(s), delimUnits = T::of(delim);
    std::set<char16_t> delimChars(delimUnits.begin(), delimUnits.end());
    std::size_t p = 0;
    while (p < units.size()) {
        U16 piece = units.substr(p, length);
        if (piece.find(delimUnits) == U16::npos) {
            blocks.push_back(truncate(T::text(piece), static_cast<std::uint32_t>(piece.size())));
            p += piece.size();
        }
        // The block ends behind the last unit that occurs anywhere in delim, and the next one
        // starts there. With "." and a length of 10, "One. Two. Three" first yields "One. Two.",
        // and the blank after it opens the next piece.
        std::size_t end = piece.size();
        while (end > 0 && !delimChars.count(piece[end - 1])) --end;
        blocks.push_back(T::text(piece.substr(0, end)));
        p += end;
    }
    return blocks;
}

// --- comparison

std::uint32_t StringUtil::editDistance(std::string_view source, std::string_view target) {
    U16 a = T::of(source), b = T::of(target);
    // One row of the distance table is enough: after round i, row[j] is the number of edits that
    // turn the first i units of source into the first j of target. It starts as 0, 1, 2 and so on,
    // the insertions needed from an empty source.
    std::vector<std::uint32_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<std::uint32_t>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::uint32_t diagonal = row[0];
        row[0] = static_cast<std::uint32_t>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is saved before it is overwritten, because the next column needs it
            // as its diagonal, the cost before comparing the two units.
            std::uint32_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0u : 1u)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

double StringUtil::similarity(std::string_view source, std::string_view target) {
    std::size_t longest = std::max(T::of(source).size(), T::of(target).size());
    // Two empty texts count as equal, which also avoids dividing by zero. Otherwise the distance
    // is at most the longer length, so the result stays between 0 and 1: "cat" and "cut" differ by
    // 1 of 3 and give about 0.67.
    if (longest == 0) return 1.0;
    return 1.0 - double(editDistance(source, target)) / double(longest);
}

// --- templates

std::string StringUtil::supplant(std::string_view s, const platform::ValueMap& record) {
    U16 units = T::of(s);
    // The entries are applied one after another to the text filled so far, so a value that
    // contains the placeholder of a later key is expanded as well.
    for (const auto& [key, value] : record) {
        units = replaceAll(units, u"{" + T::of(key) + u"}", T::of(value.toString()));
    }
    return T::text(units);
}

std::string StringUtil::supplant(std::string_view s, const platform::ValueList& args) {
    U16 units = T::of(s);
    // The same holds here: "{0}" with the arguments "{1}" and "b" becomes "{1}" and then "b",
    // whereas replaceValueByIndex() leaves it at "{1}".
    for (std::size_t i = 0; i < args.size(); ++i) {
        units = replaceAll(units, T::of(std::string("{").append(std::to_string(i)).append("}")), T::of(args[i].toString()));
    }
    return T::text(units);
}

std::string StringUtil::replaceValueByIndex(std::string_view input, const platform::ValueList& args) {
    // With no arguments the placeholders stay readable in the text; the loop below would turn each
    // into "{}".
    if (args.empty()) return std::string(input);
    // One pass, left to right: inserted text is never searched again, so an argument that
    // holds a placeholder comes out as it is instead of expanding for ever.
    U16 units = T::of(input), out;
    for (std::size_t at = 0; at < units.size();) {
        long long index = 0;
        std::size_t length = 0;
        if (placeholderAt(units, at, index, length)) {
            // An index that is too large, or was marked -1, is replaced by "{}": with two
            // arguments "{5}" comes out as "{}".
            bool known = index >= 0 && static_cast<std::size_t>(index) < args.size();
            out += known ? T::of(args[static_cast<std::size_t>(index)].toString()) : U16(u"{}");
            at += length;
        } else {
            out.push_back(units[at++]);
        }
    }
    return T::text(out);
}

// --- other

std::string StringUtil::base64Encode(std::string_view s) {
    std::string bytes;
    // Each unit contributes its low eight bits, so U+00E9 is encoded as the single byte 0xE9 and
    // not as its two UTF-8 bytes.
    for (char16_t c : T::of(s)) bytes.push_back(static_cast<char>(c & 0xFF));
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form 24 bits, read out as four groups of six; bytes missing at the end count
        // as zero and their groups are written as "=". "M" is 0x4D, giving the groups 19 and 16
        // and so "TQ==".
        std::uint32_t chunk = std::uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= std::uint8_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= std::uint8_t(bytes[i + 2]);
        out.push_back(BASE64[(chunk >> 18) & 63]);
        out.push_back(BASE64[(chunk >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? BASE64[(chunk >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? BASE64[chunk & 63] : '=');
    }
    return out;
}

bool StringUtil::isNumeric(std::string_view s) {
    // Digits must follow the point, so ".5" and "-1e3" pass while "5." and an empty text do not.
    // The pattern is compiled on the first call and kept.
    static const std::regex number(R"(^[-+]?\d*\.?\d+([eE][-+]?\d+)?$)");
    return std::regex_match(s.begin(), s.end(), number);
}

std::uint32_t StringUtil::wordCount(std::string_view s) {
    std::uint32_t count = 0;
    bool inWord = false;
    for (char c : s) {
        // The cast keeps bytes above 127 from becoming negative where char is signed, which would
        // turn them into quite different units.
        bool word = T::isWord(static_cast<unsigned char>(c));
        if (word && !inWord) ++count;
        inWord = word;
    }
    return count;
}

std::string StringUtil::relativePath(std::string_view base, std::string_view path, std::string_view delim) {
    U16 b = T::of(base), p = T::of(path), d = T::of(delim);
    // A closing slash would add an empty last part, which would count as one more folder in the
    // steps below.
    if (!b.empty() && b.back() == u'/') b.pop_back();
    if (!p.empty() && p.back() == u'/') p.pop_back();
    std::vector<U16> baseParts = split(b, d), pathParts = split(p, d);
    std::size_t common = 0;
    while (common < baseParts.size() && common < pathParts.size() &&
           sameIgnoringCase(baseParts[common], pathParts[common])) {
        ++common;
    }
    // With no shared first part there is no way from base to path, so path is returned as given,
    // closing slash included.
    if (common == 0) return std::string(path);
    U16 out;
    // Each base part beyond the shared ones needs one step up. From "/a/b/c" to "/a/d" the empty
    // part before the first slash and "a" are shared, "b" and "c" give "../..", and the rest makes
    // "../../d". With no step up the result starts with ".", as in "./b" from "/a" to "/a/b".
    for (std::size_t i = common; i < baseParts.size(); ++i) out += (i > common ? d : U16()) + u"..";
    if (out.empty()) out = u".";
    for (std::size_t i = common; i < pathParts.size(); ++i) out += d + pathParts[i];
    return T::text(out);
}

bool StringUtil::converBoolean(const platform::Value& value) {
    if (value.isNull()) return false;
    // Only the word itself counts, in any case: "TRUE" is true, while "1" and "yes" are false.
    return T::lower(T::of(value.toString())) == u"true";
}

std::string StringUtil::dictionaryKeyToString(const platform::ValueMap& map) {
    std::string out;
    bool first = true;
    for (const auto& entry : map) {
        if (!first) out += ",";
        out += entry.first;
        first = false;
    }
    return out;
}

platform::Value StringUtil::trimHtmlText(const platform::Value&) { return {}; }

std::string StringUtil::getTimeTick() {
    // This is wall clock time, so a later call can return a smaller number after the system clock
    // is set back.
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace halvern::util
