#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace update_server {

// The options of one tool: "--name value", "--name=value" and "--flag", with everything
// else (and everything after "--") kept as positional arguments in order.
class CommandLine {
public:
    struct Grammar {
        std::set<std::string, std::less<>> valueOptions;  // names without "--"
        std::set<std::string, std::less<>> flags;         // "help" is always known
    };

    // Throws Error naming the fault for an unknown option, a missing value, a value given
    // to a flag, or an option given twice.
    CommandLine(const std::vector<std::string>& arguments, const Grammar& grammar);
    static std::vector<std::string> fromMain(int argc, char** argv);  // without the program name

    std::optional<std::string> value(std::string_view name) const;
    // Throws Error "--name is required" when absent.
    std::string required(std::string_view name) const;
    // The whole number given to the option; Error when it is not one or out of [min, max].
    std::optional<long long> number(std::string_view name, long long min, long long max) const;
    bool flag(std::string_view name) const;
    const std::vector<std::string>& positional() const { return positional_; }

private:
    void take(const std::string& name, std::string value);

    std::map<std::string, std::string, std::less<>> values_;
    std::set<std::string, std::less<>> flags_;
    std::vector<std::string> positional_;
};

}  // namespace update_server
