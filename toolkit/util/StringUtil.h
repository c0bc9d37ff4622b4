#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace halvern::util {

// Static text functions for the toolkit and the application. Texts are UTF-8; positions
// and lengths count 16-bit code units, so a character outside the BMP counts twice.
class StringUtil final {
public:
    StringUtil() = delete;

    static constexpr const char* BASE64 =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    // --- search and cut
    static std::string afterFirst(std::string_view s, std::string_view c);
    static std::string afterLast(std::string_view s, std::string_view c);
    static std::string beforeFirst(std::string_view s, std::string_view c);
    static std::string beforeLast(std::string_view s, std::string_view c);
    static std::string between(std::string_view s, std::string_view start, std::string_view end);
    static bool beginsWith(std::string_view s, std::string_view b);
    // e is an ECMAScript pattern matched at the end of s; an invalid pattern gives false.
    static bool endsWith(std::string_view s, std::string_view e);
    static bool contains(std::string_view s, std::string_view c);
    static std::uint32_t countOf(std::string_view s, std::string_view c, bool caseSensitive = true);
    // The parts of s between separators, empty ones included: "a,,b" gives "a", "", "b".
    static std::vector<std::string> splitAt(std::string_view s, char separator);

    // --- justifying
    static std::string ljust(std::string_view s, std::uint32_t width, std::string_view pad = " ");
    static std::string rjust(std::string_view s, std::uint32_t width, std::string_view pad = " ");
    static std::string center(std::string_view s, std::uint32_t width, std::string_view pad = " ");
    // An empty padChar gives s unchanged.
    static std::string padLeft(std::string_view s, std::string_view padChar, std::uint32_t length);
    static std::string padRight(std::string_view s, std::string_view padChar, std::uint32_t length);
    static std::string repeat(std::string_view s, std::uint32_t count = 1);

    // --- white space
    static std::string trim(std::string_view s);
    static std::string trimLeft(std::string_view s);
    static std::string trimRight(std::string_view s);
    static std::string removeExtraWhitespace(std::string_view s);
    static bool hasText(std::string_view s);
    static bool isEmpty(std::string_view s);

    // --- case
    static std::string capitalize(std::string_view s, bool everyWord = false);
    static std::string properCase(std::string_view s);
    static std::string swapCase(std::string_view s);

    // --- transformations
    static std::string reverse(std::string_view s);
    static std::string reverseWords(std::string_view s);
    static std::string stripTags(std::string_view s);
    static std::string quote(std::string_view s);
    static std::string remove(std::string_view s, std::string_view r, bool caseSensitive = true);
    static std::string truncate(std::string_view s, std::uint32_t length, std::string_view suffix = "...");
    // A length of 0 gives an empty list.
    static std::vector<std::string> block(std::string_view s, std::uint32_t length,
                                          std::string_view delim = ".");

    // --- comparison
    static std::uint32_t editDistance(std::string_view source, std::string_view target);
    static double similarity(std::string_view source, std::string_view target);

    // --- templates
    // Every "{key}" of the record replaced by the text of its value.
    static std::string supplant(std::string_view s, const platform::ValueMap& record);
    // Every "{n}" replaced by the text of args[n].
    static std::string supplant(std::string_view s, const platform::ValueList& args);
    // The placeholder filling of LanguageManager::getTranslation.
    static std::string replaceValueByIndex(std::string_view input, const platform::ValueList& args);

    // --- other
    static std::string base64Encode(std::string_view s);
    static bool isNumeric(std::string_view s);
    static std::uint32_t wordCount(std::string_view s);
    static std::string relativePath(std::string_view base, std::string_view path,
                                    std::string_view delim = "/");
    static bool converBoolean(const platform::Value& value);
    static std::string dictionaryKeyToString(const platform::ValueMap& map);
    static platform::Value trimHtmlText(const platform::Value& value);
    static std::string getTimeTick();
};

}  // namespace halvern::util
