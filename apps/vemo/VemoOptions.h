#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/host/ProgramOptions.h"

namespace vemo {

// The command line of vemo: the common program options, the folders and permission, the
// classroom role and name (which override the packaged main.conf) and the input script.
class VemoOptions {
public:
    VemoOptions();

    // Exits with code 2 and the usage on a malformed command line, as the common options do.
    void parseOrExit(int argc, const char* const* argv);
    const platform::ProgramOptions& common() const { return options_; }

    std::filesystem::path applicationDirectory() const;
    std::filesystem::path documentsDirectory() const;
    // "granted", "denied" or "none" (parsing refuses any other); empty when not given.
    std::string permission() const;
    // "teacher" or "student" (parsing refuses any other); nothing when not given.
    std::optional<std::string> role() const;
    std::optional<std::string> classroom() const;
    std::optional<std::string> scriptFile() const { return options_.value("--script"); }
    // The window's column of the screen, from --window-column I/N (1 ≤ I ≤ N): column I - 1
    // of N; nothing when not given. Raises platform::Error for anything else (parseOrExit
    // has checked it).
    struct WindowColumn {
        int column = 0;
        int columns = 1;
    };
    std::optional<WindowColumn> windowColumn() const;

private:
    platform::ProgramOptions options_;
};

}  // namespace vemo
