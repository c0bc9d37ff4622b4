/*
 * Swaps a capturing sink into the global log and keeps the one it replaced for the destructor, so
 * nested captures must end in reverse order.
 */
#include "platform/testing/LogCapture.h"

#include "platform/core/CaptureLogSink.h"
#include "platform/core/Log.h"

namespace platform::testing {

// capture_ is declared before previous_ and so exists by the time setSink() receives it; swapping
// the members would install a null sink.
LogCapture::LogCapture()
    : capture_(std::make_shared<CaptureLogSink>()), previous_(Log::setSink(capture_)) {}

LogCapture::~LogCapture() { Log::setSink(previous_); }

const std::vector<std::string>& LogCapture::lines() const { return capture_->lines(); }
bool LogCapture::contains(std::string_view fragment) const { return capture_->contains(fragment); }
void LogCapture::clear() { capture_->clear(); }

}  // namespace platform::testing
