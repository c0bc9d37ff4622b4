#pragma once

#include <filesystem>
#include <string>

#include "platform/host/ProgramOptions.h"

namespace vemo {

// The command line of vemo: the common program options and the folders and permission.
class VemoOptions {
public:
    VemoOptions();

    void parseOrExit(int argc, const char* const* argv) { options_.parseOrExit(argc, argv); }
    const platform::ProgramOptions& common() const { return options_; }

    std::filesystem::path applicationDirectory() const;
    std::filesystem::path documentsDirectory() const;
    // "granted", "denied" or "none"; empty when not given.
    std::string permission() const;

private:
    platform::ProgramOptions options_;
};

}  // namespace vemo
