#include "HostScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "HexText.h"
#include "platform/core/Error.h"

namespace plugin_host {
namespace {

using Verb = HostScript::Verb;

const std::map<std::string, Verb, std::less<>>& verbs() {
    static const std::map<std::string, Verb, std::less<>> table = {
        {"press", Verb::Press},         {"release", Verb::Release},       {"move", Verb::Move},
        {"click", Verb::Click},         {"touch-begin", Verb::TouchBegin}, {"touch-end", Verb::TouchEnd},
        {"key", Verb::Key},             {"getdata", Verb::GetData},       {"update", Verb::Update},
        {"setsize", Verb::SetSize},     {"screenshot", Verb::Screenshot}, {"dump", Verb::Dump},
    };
    return table;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        std::size_t end = at;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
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
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end;
}

// Reads one line into a command; throws a bare message, which parse() places.
class LineReader {
public:
    LineReader(std::string_view line, int number) : line_(line), words_(words(line)) { command_.line = number; }

    HostScript::Command read() {
        if (words_.size() < 3 || words_[0] != "at") fail("expected 'at MS COMMAND'");
        if (!parseNumber(words_[1], command_.atMs) || command_.atMs < 0)
            fail("'" + std::string(words_[1]) + "' is not a time in milliseconds");
        const auto verb = verbs().find(words_[2]);
        if (verb == verbs().end()) fail("unknown command '" + std::string(words_[2]) + "'");
        command_.verb = verb->second;
        readArguments();
        return command_;
    }

private:
    [[noreturn]] void fail(const std::string& message) const { throw platform::Error(message); }

    void expectArguments(std::size_t count, const char* form) const {
        if (words_.size() - 3 != count) fail(std::string("expected '") + form + "'");
    }

    double coordinate(std::size_t index) const {
        double value = 0;
        if (!parseNumber(words_[index], value) || !std::isfinite(value))
            fail("'" + std::string(words_[index]) + "' is not a number");
        return value;
    }

    void readArguments() {
        switch (command_.verb) {
        case Verb::Press:
        case Verb::Release:
        case Verb::Move:
        case Verb::Click:
        case Verb::TouchBegin:
        case Verb::TouchEnd:
            expectArguments(2, "X Y");
            command_.x = coordinate(3);
            command_.y = coordinate(4);
            break;
        case Verb::SetSize:
            expectArguments(2, "setsize W H");
            command_.x = coordinate(3);
            command_.y = coordinate(4);
            break;
        case Verb::Key:
            expectArguments(1, "key CODE");
            if (!parseNumber(words_[3], command_.keyCode)) fail("'" + std::string(words_[3]) + "' is not a key code");
            break;
        case Verb::GetData:
            expectArguments(0, "getdata");
            break;
        case Verb::Update:
            readBlob();
            break;
        case Verb::Screenshot:
        case Verb::Dump:
            readPath();
            break;
        }
    }

    void readBlob() {
        if (words_.size() > 4) fail("expected 'update HEX'");
        if (words_.size() == 3) return;  // an empty buffer
        const auto bytes = fromHex(words_[3]);
        if (!bytes) fail("'" + std::string(words_[3]) + "' is not hexadecimal bytes");
        command_.bytes = *bytes;
    }

    // The rest of the line, so that a file name may hold spaces.
    void readPath() {
        const std::size_t verbEnd = words_[2].data() + words_[2].size() - line_.data();
        command_.path = std::string(trimmed(line_.substr(verbEnd)));
        if (command_.path.empty()) fail("expected a file name");
    }

    std::string_view line_;
    std::vector<std::string_view> words_;
    HostScript::Command command_;
};

}  // namespace

HostScript HostScript::parse(std::string_view text) {
    HostScript script;
    int number = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = trimmed(text.substr(at, end - at));
        ++number;
        at = end + 1;
        if (line.empty() || line.front() == '#') continue;
        try {
            script.commands_.push_back(LineReader(line, number).read());
        } catch (const platform::Error& e) {
            throw platform::Error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    return script;
}

HostScript HostScript::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw platform::Error("cannot read the script " + path);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return parse(text.str());
    } catch (const platform::Error& e) {
        throw platform::Error("script " + path + ", " + e.what());
    }
}

std::int64_t HostScript::endMs() const {
    std::int64_t end = 0;
    for (const Command& command : commands_) end = std::max(end, command.atMs);
    return end;
}

}  // namespace plugin_host
