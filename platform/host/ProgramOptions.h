#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The command line of a program. Every program understands the common options:
//   --headless             no window
//   --run-for MS           quit after MS of loop time
//   --screenshot FILE      write the stage as PNG when the program ends
//   --dump-tree FILE       write the display tree as JSON when the program ends
//   --log FILE             write the debug log to FILE
//   --help                 print the usage
// and a program adds its own. Values come as "--name VALUE" or "--name=VALUE".
class ProgramOptions {
public:
    explicit ProgramOptions(std::string programName);

    // A program option taking a value (valueName is what the usage calls it: "DIR").
    void addValueOption(std::string name, std::string valueName, std::string help);
    void addFlag(std::string name, std::string help);
    // Value options that parsing checks: one of the words only; a whole number from least
    // to most only (read it with number()).
    void addChoiceOption(std::string name, std::vector<std::string> choices, std::string help);
    void addNumberOption(std::string name, std::string valueName, std::string help, std::int64_t least,
                         std::int64_t most);

    // False, with a message naming the offending argument, for an unknown option, a missing
    // or malformed value. Parsing again starts from nothing.
    bool parse(const std::vector<std::string>& arguments, std::string& error);
    // For main(): on a parse error prints the message and the usage to standard error and
    // exits with code 2; on --help prints the usage to standard output and exits with 0.
    void parseOrExit(int argc, const char* const* argv);

    bool headless() const { return flag("--headless"); }
    std::optional<std::int64_t> runForMs() const { return runForMs_; }
    std::optional<std::string> screenshotPath() const { return value("--screenshot"); }
    std::optional<std::string> dumpTreePath() const { return value("--dump-tree"); }
    std::optional<std::string> logPath() const { return value("--log"); }
    bool helpRequested() const { return flag("--help"); }

    // A program's own options, by their full name ("--app-dir").
    std::optional<std::string> value(const std::string& name) const;
    std::optional<std::int64_t> number(const std::string& name) const;
    bool flag(const std::string& name) const;

    const std::string& programName() const { return programName_; }
    std::string usage() const;

private:
    struct Declared {
        std::string name;
        std::string valueName;  // empty for a flag
        std::string help;
        std::vector<std::string> choices;  // empty: any value
        std::optional<std::pair<std::int64_t, std::int64_t>> range;  // a whole number within
    };

    const Declared* find(const std::string& name) const;
    bool accept(const Declared& option, std::optional<std::string> value, std::string& error);
    static bool checkValue(const Declared& option, const std::string& value, std::string& error);

    std::string programName_;
    std::vector<Declared> declared_;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
    std::optional<std::int64_t> runForMs_;
};

}  // namespace platform
