// The StringUtil functions that take patterns, separators and templates, on any text:
// the input is split at its first two newlines into subject, pattern and a third text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/io/Utf8.h"
#include "toolkit/util/StringUtil.h"

using halvern::util::StringUtil;

namespace {

struct Parts {
    std::string_view subject, pattern, other;
};

Parts split(std::string_view text) {
    Parts parts;
    const std::size_t first = text.find('\n');
    parts.subject = text.substr(0, first);
    if (first == std::string_view::npos) return parts;
    const std::string_view rest = text.substr(first + 1);
    const std::size_t second = rest.find('\n');
    parts.pattern = rest.substr(0, second);
    if (second != std::string_view::npos) parts.other = rest.substr(second + 1);
    return parts;
}

void cutAndSearch(const Parts& p) {
    (void)StringUtil::afterFirst(p.subject, p.pattern);
    (void)StringUtil::afterLast(p.subject, p.pattern);
    (void)StringUtil::beforeFirst(p.subject, p.pattern);
    (void)StringUtil::beforeLast(p.subject, p.pattern);
    (void)StringUtil::between(p.subject, p.pattern, p.other);
    (void)StringUtil::beginsWith(p.subject, p.pattern);
    (void)StringUtil::contains(p.subject, p.pattern);
    (void)StringUtil::countOf(p.subject, p.pattern, true);
    (void)StringUtil::countOf(p.subject, p.pattern, false);
    (void)StringUtil::remove(p.subject, p.pattern, true);
    (void)StringUtil::remove(p.subject, p.pattern, false);
    (void)StringUtil::relativePath(p.subject, p.other, p.pattern.empty() ? "/" : p.pattern);
}

void shapeAndPad(const Parts& p) {
    // Widths the input chooses, bounded so that a test case is not an allocation test.
    const auto width = std::uint32_t(p.other.size() * 7 % 300);
    (void)StringUtil::ljust(p.subject, width, p.pattern);
    (void)StringUtil::rjust(p.subject, width, p.pattern);
    (void)StringUtil::center(p.subject, width, p.pattern);
    (void)StringUtil::padLeft(p.subject, p.pattern, width);
    (void)StringUtil::padRight(p.subject, p.pattern, width);
    (void)StringUtil::repeat(p.pattern, width % 20);
    (void)StringUtil::truncate(p.subject, width, p.pattern);
    (void)StringUtil::block(p.subject, width, p.pattern.empty() ? "." : p.pattern);
}

void transform(std::string_view s) {
    (void)StringUtil::trim(s);
    (void)StringUtil::removeExtraWhitespace(s);
    (void)StringUtil::hasText(s);
    (void)StringUtil::capitalize(s, true);
    (void)StringUtil::properCase(s);
    (void)StringUtil::swapCase(s);
    (void)StringUtil::reverse(s);
    (void)StringUtil::reverseWords(s);
    (void)StringUtil::stripTags(s);
    (void)StringUtil::quote(s);
    (void)StringUtil::base64Encode(s);
    (void)StringUtil::isNumeric(s);
    (void)StringUtil::wordCount(s);
    (void)StringUtil::trimHtmlText(platform::Value(std::string(s)));
}

void templates(std::string_view s) {
    const platform::ValueList args{platform::Value("a"), platform::Value(1.5), platform::Value()};
    const platform::ValueMap record{{"name", platform::Value("x")}, {"0", platform::Value(7.0)}};
    (void)StringUtil::supplant(s, record);
    (void)StringUtil::supplant(s, args);
    (void)StringUtil::replaceValueByIndex(s, args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const Parts parts = split(fuzzing::textOf(data, size));
    cutAndSearch(parts);
    shapeAndPad(parts);
    transform(parts.subject);
    templates(fuzzing::textOf(data, size));
    // endsWith takes a regular expression written by the calling code, never by a user, and a
    // regular expression can be made to backtrack for ever: only the subject is fuzzed. It
    // compiles its expression on every call, which costs more than all the rest: one of
    // them per input, chosen by the input.
    if (parts.subject.size() < 4096) {
        constexpr const char* patterns[] = {"\\.png", ".xml", "[0-9]+", ""};
        (void)StringUtil::endsWith(parts.subject, patterns[size % std::size(patterns)]);
    }
    // Quadratic in the lengths: kept to short texts.
    if (parts.subject.size() < 512 && parts.pattern.size() < 512) {
        const std::uint32_t distance = StringUtil::editDistance(parts.subject, parts.pattern);
        fuzzing::require(distance <= std::max(platform::Utf8::utf16Length(parts.subject),
                                              platform::Utf8::utf16Length(parts.pattern)),
                         "the edit distance is at most the longer length");
        (void)StringUtil::similarity(parts.subject, parts.pattern);
    }
    return 0;
}
