/*
 * Keeps one stdio stream open in append mode for the sink's lifetime and flushes it after every
 * line.
 */
#include "platform/core/FileLogSink.h"

#include <cerrno>
#include <cstring>

#include "platform/core/Error.h"

namespace platform {

// "e" marks the descriptor close-on-exec.
FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "ae")) {
    if (!file_) throw Error("cannot open log file " + path + ": " + std::strerror(errno));
}

void FileLogSink::write(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fputc('\n', file_.get());
    std::fflush(file_.get());
}

}  // namespace platform
