/*
 * Turns a pattern into an ordered list of accept and refuse ranges when constructed. filter cleans
 * its text and hands each character to admit. admit asks accepts about the character, then about
 * its other ASCII case.
 */
#include "platform/display/TextRestrict.h"

#include "platform/io/Utf8.h"

namespace platform {
namespace {

char32_t otherCase(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    return c;
}

}  // namespace

TextRestrict::TextRestrict(std::string_view pattern) : pattern_(Utf8::sanitize(pattern)) {
    std::u32string p = Utf8::toCodePoints(pattern_);
    bool accept = true;
    acceptUnlisted_ = !p.empty() && p[0] == U'^';
    for (std::size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        // Each unescaped caret flips the mode, so in "A-Z^Q" the later entry refuses Q.
        if (c == U'^') {
            accept = !accept;
            continue;
        }
        // A backslash that ends the pattern has nothing to escape and stands for itself.
        if (c == U'\\' && i + 1 < p.size()) c = p[++i];
        char32_t last = c;
        // A hyphen makes a range only with a character after it: "a-" becomes two entries, a and
        // the hyphen.
        if (i + 2 < p.size() && p[i + 1] == U'-') {
            last = p[i + 2];
            if (last == U'\\' && i + 3 < p.size()) {
                last = p[i + 3];
                ++i;
            }
            i += 2;
        }
        // accepts needs first <= last, so "9-0" is stored as 0 to 9.
        if (last < c) std::swap(c, last);
        entries_.push_back({c, last, accept});
    }
}

bool TextRestrict::accepts(char32_t c) const {
    bool result = acceptUnlisted_;
    for (const Entry& e : entries_) {
        if (c >= e.first && c <= e.last) result = e.accept;
    }
    return result;
}

std::optional<char32_t> TextRestrict::admit(char32_t c) const {
    if (acceptsAll() || accepts(c)) return c;
    char32_t other = otherCase(c);
    if (other != c && accepts(other)) return other;
    return std::nullopt;
}

std::string TextRestrict::filter(std::string_view utf8) const {
    std::string clean = Utf8::sanitize(utf8);
    if (acceptsAll()) return clean;
    std::string out;
    for (char32_t c : Utf8::toCodePoints(clean)) {
        if (c == U'\n') {
            out += '\n';  // a line break is no character the pattern is about
            continue;
        }
        if (auto admitted = admit(c)) Utf8::appendCodePoint(out, *admitted);
    }
    return out;
}

}  // namespace platform
