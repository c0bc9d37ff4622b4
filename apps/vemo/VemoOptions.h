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

    void parseOrExit(int argc, const char* const* argv) { options_.parseOrExit(argc, argv); }
    const platform::ProgramOptions& common() const { return options_; }

    std::filesystem::path applicationDirectory() const;
    std::filesystem::path documentsDirectory() const;
    // "granted", "denied" or "none" (parsing refuses any other); empty when not given.
    std::string permission() const;
    // "teacher" or "student" (parsing refuses any other); nothing when not given.
    std::optional<std::string> role() const;
    std::optional<std::string> classroom() const;
    std::optional<std::string> scriptFile() const { return options_.value("--script"); }

private:
    platform::ProgramOptions options_;
};

}  // namespace vemo
