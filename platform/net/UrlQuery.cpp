/*
 * Builds query strings: withQuery() splits off the fragment, picks the right separator and appends
 * each pair through percentEncode().
 */
#include "platform/net/UrlQuery.h"

namespace platform {

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would index outside hex after
        // the shift.
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            // High half first: '/' is 0x2F and becomes "%2F".
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0F];
        }
    }
    return encoded;
}

std::string withQuery(std::string_view url, const NameValueList& variables) {
    if (variables.empty()) return std::string(url);
    const auto hash = url.find('#');
    // Without a '#', hash is npos and the base is the whole URL.
    const std::string_view base = url.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? "" : url.substr(hash);

    std::string result(base);
    const auto question = base.find('?');
    if (question == std::string_view::npos) result += '?';
    else if (!base.ends_with('?') && !base.ends_with('&')) result += '&';
    bool first = true;
    for (const NameValue& variable : variables) {
        if (!first) result += '&';
        first = false;
        result += percentEncode(variable.name);
        result += '=';
        result += percentEncode(variable.value);
    }
    result += fragment;
    return result;
}

}  // namespace platform
