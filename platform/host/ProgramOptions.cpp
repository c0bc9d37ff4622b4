/*
 * Parses a command line against a list of declared options and prints the usage from the same
 * list. The constructor declares the common options and a program adds its own before parsing.
 * parse() splits the arguments into names and values, and accept() checks each pair and stores it
 * in flags_ or values_, where the accessors look it up. Values are kept as text; number() converts
 * again when asked. parse() stops at the first error, leaving what it had accepted until then in
 * place.
 */
#include "platform/host/ProgramOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace platform {
namespace {

// A whole number in decimal, nothing else.
std::optional<std::int64_t> parseWhole(const std::string& text) {
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character that does not fit, so "12x" is caught by stop !=
    // end. A number too large for 64 bits comes back as an error. "-5" is accepted, "+5" is not.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return number;
}

// A whole number of milliseconds, 0 or more, nothing else.
std::optional<std::int64_t> parseMilliseconds(const std::string& text) {
    const auto ms = parseWhole(text);
    if (!ms || *ms < 0) return std::nullopt;
    return ms;
}

// "a", "a or b", "a, b or c".
std::string listOf(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return text;
}

std::string joined(const std::vector<std::string>& words, const std::string& between) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : between) + word;
    return text;
}

}  // namespace

ProgramOptions::ProgramOptions(std::string programName) : programName_(std::move(programName)) {
    // Declared first, so these head the usage, and find(), which returns the first match, prefers
    // them to a program option of the same name.
    addFlag("--headless", "run without a window");
    addValueOption("--run-for", "MS", "quit after MS milliseconds of loop time");
    addValueOption("--screenshot", "FILE", "write the stage as PNG to FILE when the program ends");
    addValueOption("--dump-tree", "FILE", "write the display tree as JSON to FILE when the program ends");
    addValueOption("--log", "FILE", "write the debug log to FILE instead of standard error");
    addFlag("--help", "print this help");
}

void ProgramOptions::addValueOption(std::string name, std::string valueName, std::string help) {
    declared_.push_back({std::move(name), std::move(valueName), std::move(help), {}, std::nullopt});
}

void ProgramOptions::addFlag(std::string name, std::string help) {
    // The empty valueName is what marks a flag: parse() then takes no following argument for it
    // and accept() refuses a value.
    declared_.push_back({std::move(name), "", std::move(help), {}, std::nullopt});
}

void ProgramOptions::addChoiceOption(std::string name, std::vector<std::string> choices, std::string help) {
    // Built before choices is moved from on the next line; the usage shows the words as "a|b".
    std::string valueName = joined(choices, "|");
    declared_.push_back({std::move(name), std::move(valueName), std::move(help), std::move(choices), std::nullopt});
}

void ProgramOptions::addNumberOption(std::string name, std::string valueName, std::string help, std::int64_t least,
                                     std::int64_t most) {
    declared_.push_back({std::move(name), std::move(valueName), std::move(help), {}, std::pair{least, most}});
}

const ProgramOptions::Declared* ProgramOptions::find(const std::string& name) const {
    for (const Declared& option : declared_) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

bool ProgramOptions::parse(const std::vector<std::string>& arguments, std::string& error) {
    values_.clear();
    flags_.clear();
    runForMs_.reset();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("--", 0) != 0) {
            error = "unexpected argument '" + argument + "'";
            return false;
        }
        const auto equals = argument.find('=');
        // Without "=" the position is npos, and substr then yields the whole argument.
        const std::string name = argument.substr(0, equals);
        const Declared* option = find(name);
        if (!option) {
            error = "unknown option '" + name + "'";
            return false;
        }
        std::optional<std::string> value;
        // "--log=" gives an empty value here, not a missing one; accept() refuses both alike.
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (!option->valueName.empty() && i + 1 < arguments.size() &&
                   arguments[i + 1].rfind("--", 0) != 0) {
            // Skips the argument just used, so the loop does not see it again. After a flag
            // nothing is skipped: in "--headless x" the x is reported as unexpected on the next
            // round. A single dash does not block a value, so "--run-for -5" passes "-5" on to be
            // refused by accept().
            value = arguments[++i];  // "--name=--odd" still passes a value that looks like an option
        }
        if (!accept(*option, std::move(value), error)) return false;
    }
    return true;
}

bool ProgramOptions::accept(const Declared& option, std::optional<std::string> value, std::string& error) {
    if (option.valueName.empty()) {
        if (value) {
            error = "option '" + option.name + "' takes no value";
            return false;
        }
        flags_.insert(option.name);
        return true;
    }
    if (!value || value->empty()) {
        error = "option '" + option.name + "' needs a value (" + option.valueName + ")";
        return false;
    }
    if (!checkValue(option, *value, error)) return false;
    // Declared as a plain value option without a range, so checkValue() lets any text through and
    // the number is checked here. 0 is allowed.
    if (option.name == "--run-for") {
        runForMs_ = parseMilliseconds(*value);
        if (!runForMs_) {
            error = "option '--run-for' needs a whole number of milliseconds, not '" + *value + "'";
            return false;
        }
    }
    // Moved from last, since the message above still needs the text. When an option is repeated,
    // the later value replaces the earlier one.
    values_[option.name] = std::move(*value);
    return true;
}

bool ProgramOptions::checkValue(const Declared& option, const std::string& value, std::string& error) {
    if (!option.choices.empty() &&
        std::find(option.choices.begin(), option.choices.end(), value) == option.choices.end()) {
        error = option.name + " must be " + listOf(option.choices) + ", not '" + value + "'";
        return false;
    }
    if (option.range) {
        const auto number = parseWhole(value);
        const auto [least, most] = *option.range;
        // Both ends are allowed: with a range of 1 to 10, "10" passes, while "11" and "ten" fail.
        if (!number || *number < least || *number > most) {
            error = option.name + " needs a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                    ", not '" + value + "'";
            return false;
        }
    }
    return true;
}

void ProgramOptions::parseOrExit(int argc, const char* const* argv) {
    // Leaves out the program's name in argv[0]; with argc 0 the range is empty.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    if (!parse(arguments, error)) {
        std::cerr << programName_ << ": " << error << "\n" << usage();
        std::exit(2);
    }
    // Reached only when the whole line parsed, so "--help" beside an unknown option gives the
    // error and code 2, not the help.
    if (helpRequested()) {
        std::cout << usage();
        std::exit(0);
    }
}

std::optional<std::string> ProgramOptions::value(const std::string& name) const {
    // Flags are kept apart in flags_, so asking for one here gives nothing, just as flag() is
    // false for an option that takes a value.
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int64_t> ProgramOptions::number(const std::string& name) const {
    const auto text = value(name);
    if (!text) return std::nullopt;
    // Text that is not a whole number gives nothing as well. For an option from addNumberOption()
    // parsing has already ruled that out, so nothing means it was not given.
    return parseWhole(*text);
}

bool ProgramOptions::flag(const std::string& name) const {
    return flags_.count(name) != 0;
}

std::string ProgramOptions::usage() const {
    std::ostringstream out;
    out << "usage: " << programName_ << " [options]\n";
    for (const Declared& option : declared_) {
        std::string left = option.name + (option.valueName.empty() ? "" : " " + option.valueName);
        // Pads the left part to 22 characters so that the help texts line up: "--run-for MS" has
        // 12 and gets 10 spaces. A left part of 22 or more gets a single space, which also keeps
        // the unsigned subtraction from wrapping.
        out << "  " << left << std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') << option.help << "\n";
    }
    return out.str();
}

}  // namespace platform
