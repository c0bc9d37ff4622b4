#include "platform/host/ProgramRunner.h"

#include <iostream>

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/FileLogSink.h"
#include "platform/core/Log.h"
#include "platform/core/StopSignals.h"
#include "platform/display/Stage.h"
#include "platform/display/TreeDump.h"
#include "platform/host/WindowBackend.h"

namespace platform {

ProgramRunner::ProgramRunner(ProgramOptions options) : options_(std::move(options)) {
    StopSignals::block();
    if (const auto path = options_.logPath()) {
        previousSink_ = Log::setSink(std::make_shared<FileLogSink>(*path));
        sinkInstalled_ = true;
    }
}

ProgramRunner::~ProgramRunner() {
    if (sinkInstalled_) Log::setSink(previousSink_);
}

int ProgramRunner::run(const WindowBackend& window, std::optional<std::int64_t> headlessDefaultMs) {
    EventLoop& loop = EventLoop::get();
    std::optional<std::int64_t> runFor = options_.runForMs();
    if (!runFor && window.headless()) runFor = headlessDefaultMs;
    int exitCode = 0;
    if (loop.manualClock()) {
        // A program that plays a script on the manual clock: time moves only by advance.
        if (runFor) loop.advance(*runFor);
        exitCode = loop.exitCode();
    } else {
        const StopSignals signals([this, &loop](int signal) {
            stopSignal_ = signal;
            trace("[" + options_.programName() + "] " + StopSignals::name(signal) + ": stopping");
            loop.quit(0);
        });
        TimerId stop = 0;
        if (runFor) stop = loop.setTimeout(*runFor, [&loop] { loop.quit(0); });
        exitCode = loop.run();
        loop.cancel(stop);
    }
    const bool written = writeOutputs(window);
    return exitCode == 0 && !written ? 1 : exitCode;
}

bool ProgramRunner::writeOutputs(const WindowBackend& window) const {
    bool ok = true;
    if (const auto path = options_.screenshotPath()) {
        try {
            window.saveScreenshot(*path);
        } catch (const Error& e) {
            report(std::string("screenshot not written: ") + e.what());
            ok = false;
        }
    }
    if (const auto path = options_.dumpTreePath()) {
        try {
            writeTreeDump(window.stage(), *path);
        } catch (const Error& e) {
            report(std::string("tree dump not written: ") + e.what());
            ok = false;
        }
    }
    return ok;
}

// Failures of the outputs the user asked for belong on the terminal too, not only in a
// log file they may not read.
void ProgramRunner::report(const std::string& line) const {
    trace("[" + options_.programName() + "] " + line);
    if (sinkInstalled_) std::cerr << options_.programName() << ": " << line << "\n";
}

}  // namespace platform
