/*
 * Declares the plug-in host's command-line options and turns the parsed ones into a HostConfig.
 * fromOptions looks options up by the names declareOptions registers, so the two have to change
 * together. It checks one option after another, with helpers for numbers, sizes and the module
 * file, and stops at the first problem, returning no config and a message in error. A size or
 * relay interval that is not given leaves the config's own default in place.
 */
#include "HostConfig.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/host/ModuleLoader.h"
#include "platform/host/ProgramOptions.h"
#include "platform/io/NumberText.h"

namespace plugin_host {
namespace {

// The whole text has to be the number: "100" passes, while "100ms" stops at the m and " 100" fails
// on the space. A value too large for Number fails too. After a partial match value has already
// been changed, so callers must drop it when this returns false.
template <class Number>
bool parseWhole(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// "900x800": two whole numbers of pixels above 0.
bool parseSize(const std::string& text, double& width, double& height) {
    // Splits at the first x, so "9x8x7" leaves "8x7" for the height and is refused.
    const auto cross = text.find('x');
    if (cross == std::string::npos) return false;
    int w = 0, h = 0;
    if (!parseWhole(std::string_view(text).substr(0, cross), w) || !parseWhole(std::string_view(text).substr(cross + 1), h))
        return false;
    if (w <= 0 || h <= 0) return false;
    // The outputs are set only once both halves have passed, so a refused size leaves them
    // untouched.
    width = w;
    height = h;
    return true;
}

// The file the module loader opens for --plugin must be there and be a shared object, or
// the run would fail later under another name ("/etc/passwd.so cannot be loaded").
std::optional<std::string> moduleFileProblem(const std::string& given) {
    // The loader may map the given name to another file name, so the check runs on the mapped one,
    // and the message names both when they differ.
    const std::string file = platform::ModuleLoader::fileFor(given);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored))
        return file == given ? given + " is no file" : given + " names no module: there is no " + file;
    // Zero-filled, so a file shorter than four bytes simply fails the comparison.
    char magic[4] = {};
    std::ifstream(file, std::ios::binary).read(magic, sizeof magic);
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the \x7F escape.
    if (std::string_view(magic, sizeof magic) != "\x7F" "ELF") return file + " is no module (not a shared object)";
    return std::nullopt;
}

}  // namespace

void HostConfig::declareOptions(platform::ProgramOptions& options) {
    options.addValueOption("--plugin", "FILE", "the plug-in's module file");
    options.addChoiceOption("--role", {"teacher", "student"}, "one copy in that role");
    options.addFlag("--pair", "a teacher's and a student's copy side by side, the teacher's blobs relayed");
    options.addValueOption("--size", "WxH", "the size given to the plug-in (default: its own)");
    options.addValueOption("--relay-ms", "MS", "with --pair: how often blobs are relayed (default 100)");
    options.addValueOption("--script", "FILE", "play a timed script on the manual clock, then exit");
    options.addValueOption("--member", "NAME=VALUE",
                           "a named member each copy is given as it loads (the piano's keyLinkPort=PORT)");
    options.addFlag("--real-clock", "with --script: play it against the wall clock, network events as they arrive");
}

std::optional<HostConfig> HostConfig::fromOptions(const platform::ProgramOptions& options, std::string& error) {
    HostConfig config;
    const auto plugin = options.value("--plugin");
    if (!plugin) {
        error = "--plugin FILE is required";
        return std::nullopt;
    }
    if (const auto problem = moduleFileProblem(*plugin)) {
        error = "--plugin: " + *problem;
        return std::nullopt;
    }
    config.pluginFile = *plugin;
    config.pair = options.flag("--pair");
    const auto role = options.value("--role");
    // Equal means both were given or neither was; exactly one of the two has to be present.
    if (config.pair == role.has_value()) {
        error = "give either --role teacher|student or --pair";
        return std::nullopt;
    }
    if (role) config.role = *role == "teacher" ? Role::Teacher : Role::Student;
    if (const auto size = options.value("--size"); size && !parseSize(*size, config.width, config.height)) {
        error = "--size needs WxH in whole pixels, not '" + *size + "'";
        return std::nullopt;
    }
    if (const auto relay = options.value("--relay-ms"); relay && (!parseWhole(*relay, config.relayMs) || config.relayMs <= 0)) {
        error = "--relay-ms needs a whole number of milliseconds above 0, not '" + *relay + "'";
        return std::nullopt;
    }
    config.scriptFile = options.value("--script");
    config.realClock = options.flag("--real-clock");
    if (const auto member = options.value("--member")) {
        // The first equals sign separates name and value, so "a=b=c" sets a to "b=c". An empty
        // name is refused, an empty value is not.
        const auto equals = member->find('=');
        if (equals == 0 || equals == std::string::npos) {
            error = "--member needs NAME=VALUE, not '" + *member + "'";
            return std::nullopt;
        }
        const std::string text = member->substr(equals + 1);
        const double number = platform::NumberText::toNumber(text);
        // Text that reads as a number is passed as a number, so "keyLinkPort=7000" gives 7000 and
        // not "7000". An empty value stays an empty string, whatever toNumber makes of it.
        config.member = {member->substr(0, equals),
                         !text.empty() && !std::isnan(number) ? platform::Value(number) : platform::Value(text)};
    }
    if (config.realClock && !config.scriptFile) {
        error = "--real-clock plays a --script; without one the run is on the real clock anyway";
        return std::nullopt;
    }
    return config;
}

}  // namespace plugin_host
