/*
 * Writes and reads the teacher's notices, holding a received text to the limits before it may
 * reach a screen.
 */
#include "apps/classroom/NoticeMessage.h"

#include <algorithm>

#include "apps/classroom/TeacherFields.h"

namespace classroom {

namespace {

// Code points of UTF-8 text (the JSON reader has checked it is UTF-8).
std::size_t characters(const std::string& text) {
    // Counts the bytes that do not continue a character (10xxxxxx): "好a" has four bytes, two of
    // which count.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

platform::Bytes NoticeMessage::encode() const {
    nlohmann::json json{{"notice", text}};
    writeTeacherFields(json, teacher, std::nullopt);
    return bytesOf(json);
}

std::optional<NoticeMessage> NoticeMessage::decode(const platform::Bytes& message, const StudentLimits& limits) {
    const auto json = parseJsonObject(message, limits.textBytes, limits.jsonDepth);
    if (!json) return std::nullopt;
    NoticeMessage decoded;
    // Only here because readTeacherFields() fills it; a notice has no use for it.
    std::int64_t upMs = 0;
    const auto text = textMember(*json, "notice");
    if (!text || !readTeacherFields(*json, decoded.teacher, upMs)) return std::nullopt;
    const bool controlCharacter = std::any_of(text->begin(), text->end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and Chinese
        // text would pass for control characters.
        return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F;
    });
    if (text->empty() || controlCharacter || characters(*text) > limits.noticeCharacters) return std::nullopt;
    decoded.text = *text;
    return decoded;
}

}  // namespace classroom
