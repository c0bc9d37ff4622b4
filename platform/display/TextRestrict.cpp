#include "platform/display/TextRestrict.h"

#include "platform/io/Utf8.h"

namespace platform {
namespace {

// Decodes well-formed UTF-8 (the callers sanitise first).
std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void encode(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t otherCase(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    return c;
}

}  // namespace

TextRestrict::TextRestrict(std::string_view pattern) : pattern_(Utf8::sanitize(pattern)) {
    std::u32string p = decode(pattern_);
    bool accept = true;
    acceptUnlisted_ = !p.empty() && p[0] == U'^';
    for (std::size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (c == U'^') {
            accept = !accept;
            continue;
        }
        if (c == U'\\' && i + 1 < p.size()) c = p[++i];
        char32_t last = c;
        if (i + 2 < p.size() && p[i + 1] == U'-') {
            last = p[i + 2];
            if (last == U'\\' && i + 3 < p.size()) {
                last = p[i + 3];
                ++i;
            }
            i += 2;
        }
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
    for (char32_t c : decode(clean)) {
        if (c == U'\n') {
            out += '\n';  // a line break is no character the pattern is about
            continue;
        }
        if (auto admitted = admit(c)) encode(out, *admitted);
    }
    return out;
}

}  // namespace platform
