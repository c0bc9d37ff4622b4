/*
 * Numbers blobs as they arrive and drops the oldest from the front, while last_ keeps counting.
 */
#include "apps/classroom/LessonLog.h"

namespace classroom {

void LessonLog::begin(std::uint32_t session) {
    session_ = session;
    last_ = 0;
    bytes_ = 0;
    blobs_.clear();
}

std::uint32_t LessonLog::append(platform::Bytes blob) {
    bytes_ += blob.size();
    blobs_.push_back(std::move(blob));
    while (bytes_ > limitBytes_ && blobs_.size() > 1) {
        bytes_ -= blobs_.front().size();
        blobs_.pop_front();
    }
    return ++last_;
}

const platform::Bytes* LessonLog::blob(std::uint32_t sequence) const {
    if (sequence < firstKept() || sequence > last_) return nullptr;
    // With last_ at 10 and four blobs kept, firstKept() is 7 and number 8 lies at index 1.
    return &blobs_[sequence - firstKept()];
}

}  // namespace classroom
