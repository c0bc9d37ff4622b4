#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host/ProgramOptions.h"

namespace platform {

class LogSink;
class WindowBackend;

// Runs a program's event loop the way its common options say: the --log file receives
// the debug log while the runner lives, --run-for ends the run, and --screenshot and
// --dump-tree are written when the run ends. SIGTERM, SIGINT and SIGHUP end a run on the
// real clock as a quit with code 0 does; the runner blocks them when it is made, so make
// it before anything starts a thread.
class ProgramRunner {
public:
    // Throws Error when the log file cannot be opened.
    explicit ProgramRunner(ProgramOptions options);
    ~ProgramRunner();  // puts the previous log sink back
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // Runs the loop until it is asked to quit, or for --run-for ms. A headless run without
    // --run-for runs for headlessDefaultMs when given (a program with nobody to close its
    // window may want that). Then writes the outputs. Returns the loop's exit code, or 1
    // when it was 0 and an output could not be written.
    int run(const WindowBackend& window, std::optional<std::int64_t> headlessDefaultMs = std::nullopt);
    // Writes the --screenshot and --dump-tree files; false (reported) when one failed.
    bool writeOutputs(const WindowBackend& window) const;

    const ProgramOptions& options() const { return options_; }
    // The signal that ended the run, if one did.
    std::optional<int> stopSignal() const { return stopSignal_; }

private:
    void report(const std::string& line) const;

    ProgramOptions options_;
    std::shared_ptr<LogSink> previousSink_;
    bool sinkInstalled_ = false;
    std::optional<int> stopSignal_;
};

}  // namespace platform
