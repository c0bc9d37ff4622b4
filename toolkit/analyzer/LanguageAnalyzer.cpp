/*
 * Turns language text into entries of the shared table, one line at a time. analyze cuts the text
 * at line breaks and hands each piece to readLine, which drops it or stores it. Completion is
 * reported after the last line, so a listener finds the table filled.
 */
#include "toolkit/analyzer/LanguageAnalyzer.h"

#include "toolkit/util/StringUtil.h"

namespace halvern::analyzer {

namespace {

// The first occurrence of the two characters `escape` becomes `replacement`.
void unescapeFirst(std::string& line, std::string_view escape, char replacement) {
    if (auto at = line.find(escape); at != std::string::npos) line.replace(at, escape.size(), 1, replacement);
}

}  // namespace

LanguageAnalyzer::LanguageAnalyzer(CompleteCall onCompleteCall) : DataAnalyzer(std::move(onCompleteCall)) {}

void LanguageAnalyzer::analyze(const platform::Value& data) {
    std::string text = data.isNull() ? std::string() : data.toString();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a byte order mark is no ID
    std::size_t start = 0;
    // The <= lets a final empty piece through, which readLine drops. It also drops the empty piece
    // between "\r" and "\n".
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        readLine(text.substr(start, end - start));
        start = end + 1;
    }
    onAnalyzeComplete();
}

void LanguageAnalyzer::readLine(std::string line) {
    if (line.empty() || line.front() == '#') return;
    unescapeFirst(line, "\\r", '\r');
    unescapeFirst(line, "\\n", '\n');
    // Only the first colon separates: "a:b:c" stores "b:c" under "a".
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    std::string text = line.substr(colon + 1);
    // Cut before trimming, so the blanks ahead of "##" go too.
    if (auto comment = text.find("##"); comment != std::string::npos) text.erase(comment);
    (*languages_)[line.substr(0, colon)] = util::StringUtil::trimRight(text);
}

}  // namespace halvern::analyzer
