/*
 * Turns script text into a list of timed commands. parse() cuts the text into lines, skips blank
 * and comment lines and gives each other line to its own LineReader, which splits it into words,
 * looks up the verb, reads the arguments in the form the verb declares and then runs the verb's
 * own check. Errors start as bare messages, gain the line number in parse() and, for a script read
 * by load(), the path as well. Commands stay in file order; nothing here sorts them by time.
 */
#include "platform/host/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Error.h"

namespace platform {
namespace {

using Arguments = InputScript::VerbForm::Arguments;

// The verbs every program knows, with their arguments.
const InputScript::Verbs& commonVerbs() {
    static const InputScript::Verbs table = {
        {"press", {Arguments::TwoNumbers, "X Y", {}}},       {"release", {Arguments::TwoNumbers, "X Y", {}}},
        {"move", {Arguments::TwoNumbers, "X Y", {}}},        {"click", {Arguments::TwoNumbers, "X Y", {}}},
        {"touch-begin", {Arguments::TwoNumbers, "X Y", {}}}, {"touch-end", {Arguments::TwoNumbers, "X Y", {}}},
        {"key", {Arguments::OptionalWord, "key CODE", {}}},  {"type", {Arguments::Text, "type TEXT", {}}},
        {"screenshot", {Arguments::Text, "screenshot FILE", {}}}, {"dump", {Arguments::Text, "dump FILE", {}}},
    };
    return table;
}

// The words are views into line, not copies, so the text behind line must outlive them.
// readArguments() also relies on this to find where the verb ends.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        std::size_t end = at;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        // Trailing blanks leave end equal to at, so they add no empty word.
        if (end > at) result.push_back(line.substr(at, end - at));
        at = end;
    }
    return result;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

template <class Number>
bool parseNumber(std::string_view word, Number& value) {
    // The whole word must be consumed: "12px" stops at the p and fails. from_chars also refuses a
    // leading plus sign and reports a value that overflows Number.
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end;
}

// Reads one line into a command; throws a bare message, which parse() places.
class LineReader {
public:
    LineReader(std::string_view line, int number) : line_(line), words_(words(line)) { command_.line = number; }

    InputScript::Command read(const InputScript::Verbs& programVerbs) {
        // Three words are only the minimum: "at 500 click" passes here and fails in
        // readArguments() because its two numbers are missing.
        if (words_.size() < 3 || words_[0] != "at") fail("expected 'at MS COMMAND'");
        if (!parseNumber(words_[1], command_.atMs) || command_.atMs < 0)
            fail("'" + std::string(words_[1]) + "' is not a time in milliseconds");
        command_.verb = std::string(words_[2]);
        // Common verbs are searched first, so a program verb of the same name is not reached.
        const InputScript::VerbForm* form = find(commonVerbs());
        if (!form) form = find(programVerbs);
        if (!form) fail("unknown command '" + command_.verb + "'");
        readArguments(*form);
        // The key code is parsed from the text that readArguments() stored, so this must come
        // after it. The program's check runs last and sees a complete command.
        if (command_.verb == "key") readKey();
        if (form->check) form->check(command_);
        return command_;
    }

private:
    [[noreturn]] void fail(const std::string& message) const { throw Error(message); }

    const InputScript::VerbForm* find(const InputScript::Verbs& verbs) const {
        const auto it = verbs.find(command_.verb);
        return it == verbs.end() ? nullptr : &it->second;
    }

    double coordinate(std::size_t index) const {
        double value = 0;
        // from_chars accepts "inf" and "nan" for a double, so finiteness needs its own test.
        if (!parseNumber(words_[index], value) || !std::isfinite(value))
            fail("'" + std::string(words_[index]) + "' is not a number");
        return value;
    }

    void readArguments(const InputScript::VerbForm& form) {
        // Leaves out "at", the time and the verb: "at 100 click 5 7" has five words, so count is
        // 2.
        const std::size_t count = words_.size() - 3;
        const auto expect = [&](bool ok) {
            if (!ok) fail("expected '" + form.usage + "'");
        };
        switch (form.arguments) {
        case Arguments::None: expect(count == 0); break;
        case Arguments::TwoNumbers:
            expect(count == 2);
            command_.x = coordinate(3);
            command_.y = coordinate(4);
            break;
        case Arguments::OptionalWord:
            expect(count <= 1);
            if (count == 1) command_.text = std::string(words_[3]);
            break;
        case Arguments::Text: {
            // The rest of the line, so that a file name or a text may hold spaces.
            const std::size_t verbEnd = words_[2].data() + words_[2].size() - line_.data();
            // words_ and line_ view the same characters, so subtracting their pointers gives an
            // offset. In "at 5 type a  b" the verb ends at offset 9 and the text becomes "a  b",
            // with its inner spaces kept.
            command_.text = std::string(trimmed(line_.substr(verbEnd)));
            expect(!command_.text.empty());
            break;
        }
        }
    }

    void readKey() {
        // The OptionalWord form lets a bare "key" through, so the missing code is refused here.
        if (command_.text.empty()) fail("expected 'key CODE'");
        // Decimal only and unsigned: "65" is accepted, while "0x41" stops at the x and "-1" does
        // not parse.
        if (!parseNumber(std::string_view(command_.text), command_.keyCode))
            fail("'" + command_.text + "' is not a key code");
    }

    std::string_view line_;
    std::vector<std::string_view> words_;
    InputScript::Command command_;
};

}  // namespace

InputScript InputScript::parse(std::string_view text, const Verbs& programVerbs) {
    InputScript script;
    int number = 0;
    std::size_t at = 0;
    // at may equal the size, which gives one last empty line after a final newline. When no
    // newline is left, end becomes the size and at moves past it, which ends the loop.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = trimmed(text.substr(at, end - at));
        // Counted before the skip below, so that blank and comment lines keep the numbers in
        // messages equal to those in the file.
        ++number;
        at = end + 1;
        if (line.empty() || line.front() == '#') continue;
        try {
            script.commands_.push_back(LineReader(line, number).read(programVerbs));
        } catch (const Error& e) {
            throw Error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    return script;
}

InputScript InputScript::load(const std::string& path, const Verbs& programVerbs) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot read the script " + path);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return parse(text.str(), programVerbs);
    } catch (const Error& e) {
        throw Error("script " + path + ", " + e.what());
    }
}

std::int64_t InputScript::endMs() const {
    std::int64_t end = 0;
    // Every command is compared because the last one in the file need not be the latest.
    for (const Command& command : commands_) end = std::max(end, command.atMs);
    return end;
}

}  // namespace platform
