/*
 * Sorts the arguments into valued options, flags and positionals in a single pass of the
 * constructor, throwing Error at the first fault. The accessors then just look up what was stored,
 * and number converts its text on each call.
 */
#include "CommandLine.h"

#include <charconv>

#include "platform/core/Error.h"

namespace update_server {

using platform::Error;

CommandLine::CommandLine(const std::vector<std::string>& arguments, const Grammar& grammar) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // The + 1 leaves out the "--" itself; what follows is kept unparsed, even if it looks
            // like an option.
            positional_.insert(positional_.end(), arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            break;
        }
        // Other single-dash arguments, such as "-v" or "-", count as positional and raise no
        // error.
        if (argument.size() < 3 || !argument.starts_with("--")) {
            if (argument == "-h") flags_.insert("help");
            else positional_.push_back(argument);
            continue;
        }
        const auto equals = argument.find('=');
        // For "--port=80" the equals sign is at 6, so 4 characters from position 2 give "port".
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (name == "help" || grammar.flags.contains(name)) {
            if (equals != std::string::npos) throw Error("--" + name + " takes no value");
            if (!flags_.insert(name).second) throw Error("--" + name + " is given twice");
            continue;
        }
        if (!grammar.valueOptions.contains(name)) throw Error("unknown option --" + name);
        if (equals != std::string::npos) {
            take(name, argument.substr(equals + 1));
        } else {
            if (i + 1 == arguments.size()) throw Error("--" + name + " needs a value");
            // Advancing i consumes the value, so the loop does not parse it again. It is taken
            // whatever it looks like, even with leading dashes.
            take(name, arguments[++i]);
        }
    }
}

std::vector<std::string> CommandLine::fromMain(int argc, char** argv) {
    // The check keeps argv + 1 from passing the end of the range when argc is 0.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void CommandLine::take(const std::string& name, std::string value) {
    // emplace leaves an existing entry alone and reports false, which is how a repeat is noticed.
    if (!values_.emplace(name, std::move(value)).second) throw Error("--" + name + " is given twice");
}

std::optional<std::string> CommandLine::value(std::string_view name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::string CommandLine::required(std::string_view name) const {
    auto found = value(name);
    if (!found) throw Error("--" + std::string(name) + " is required");
    return *found;
}

std::optional<long long> CommandLine::number(std::string_view name, long long min, long long max) const {
    const auto text = value(name);
    if (!text) return std::nullopt;
    long long parsed = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), parsed);
    // from_chars stops at the first character it cannot use, so "80x" parses as 80 and is rejected
    // by the end check alone. Values too large for long long come back as an error.
    if (error != std::errc() || end != text->data() + text->size() || text->empty() || parsed < min || parsed > max)
        throw Error("--" + std::string(name) + " needs a whole number from " + std::to_string(min) + " to " +
                    std::to_string(max) + ", not \"" + *text + "\"");
    return parsed;
}

bool CommandLine::flag(std::string_view name) const { return flags_.contains(name); }

}  // namespace update_server
