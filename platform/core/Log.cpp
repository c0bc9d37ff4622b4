#include "platform/core/Log.h"

#include <mutex>

#include "platform/core/StderrLogSink.h"

namespace platform {

namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<LogSink> sink = std::make_shared<StderrLogSink>();
};

// Never destroyed: objects torn down at exit may still log.
LogState& state() {
    static LogState* const instance = new LogState;
    return *instance;
}

}  // namespace

void trace(std::string_view line) {
    LogState& s = state();
    // Workers log too; the lock keeps lines whole and the sink's state consistent.
    std::lock_guard lock(s.mutex);
    s.sink->write(line);
}

std::shared_ptr<LogSink> Log::setSink(std::shared_ptr<LogSink> sink) {
    if (!sink) sink = std::make_shared<StderrLogSink>();
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::swap(s.sink, sink);
    return sink;
}

std::shared_ptr<LogSink> Log::sink() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.sink;
}

}  // namespace platform
