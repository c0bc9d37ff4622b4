#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "plugin_sdk/BlobFormat.h"

namespace plugin_sdk {

// One record of a blob: its 32-bit values in blob order.
template <std::size_t Width>
using BlobRecord = std::array<std::int32_t, Width>;

// Record and replay as every plug-in does it. Interactions are recorded into the pending
// list; drain() hands them out as one blob and empties the list. receive() appends a
// blob's records to the replay queue and starts the replay timer; a tick that finds the
// queue empty stops the timer. Everything runs on the event thread.
//
// Records that carry their time (given a Due) are applied at each tick as far as they
// are due, so that a fast passage keeps its pace. Records without a time are applied one
// per tick, except that the queue never lags more than kCatchUpMs behind what it was
// given: the records beyond what the next second's ticks can take are applied at once, so
// that a copy that joins late shows the current state within a second.
template <std::size_t Width>
class RecordReplay {
public:
    using Record = BlobRecord<Width>;
    static constexpr std::int64_t kCatchUpMs = 1000;

    // Applies one replayed record as if the user had made it, without recording it.
    using Apply = std::function<void(const Record&)>;
    // Whether the record at the front may be applied now; one that is not waits at the
    // front, and the records behind it with it.
    using Due = std::function<bool(const Record&)>;

    RecordReplay(BlobLayout layout, std::int64_t intervalMs, Apply apply, Due due = {})
        : format_(layout, Width), timer_(intervalMs), apply_(std::move(apply)), due_(std::move(due)) {
        timer_.onTick([this] { tick(); });
    }

    void record(const Record& record) { pending_.push_back(record); }

    // The pending records as a blob (the layout decides the form of "nothing pending").
    platform::Bytes drain() {
        std::vector<std::int32_t> values;
        values.reserve(pending_.size() * Width);
        for (const Record& record : pending_) values.insert(values.end(), record.begin(), record.end());
        pending_.clear();
        return format_.write(values);
    }

    // Raises platform::Error for a malformed blob, before anything is queued. A blob
    // without records changes nothing.
    void receive(const platform::Bytes& blob) {
        const std::vector<std::int32_t> values = format_.read(blob);
        if (values.empty()) return;
        for (std::size_t at = 0; at < values.size(); at += Width) {
            Record record;
            for (std::size_t i = 0; i < Width; ++i) record[i] = values[at + i];
            queue_.push_back(record);
        }
        timer_.start();
    }

    const std::vector<Record>& pending() const { return pending_; }
    const std::deque<Record>& queue() const { return queue_; }
    bool replaying() const { return timer_.running(); }
    std::int64_t intervalMs() const { return timer_.delay(); }

private:
    void tick() {
        if (queue_.empty()) {
            timer_.stop();
            return;
        }
        if (due_) {
            while (!queue_.empty() && due_(queue_.front())) applyFront();
            return;
        }
        // Left for the ticks of the next second: those after this one.
        const std::size_t paced = std::size_t(std::max<std::int64_t>(1, kCatchUpMs / timer_.delay() - 1));
        std::size_t now = queue_.size() > paced ? queue_.size() - paced : 1;
        while (now-- > 0 && !queue_.empty()) applyFront();
    }

    void applyFront() {
        const Record record = queue_.front();
        queue_.pop_front();
        try {
            apply_(record);
        } catch (const std::exception& e) {
            platform::trace(std::string("[RecordReplay] replaying a record failed: ") + e.what());
        }
    }

    BlobFormat format_;
    std::vector<Record> pending_;
    std::deque<Record> queue_;
    platform::Timer timer_;
    Apply apply_;
    Due due_;
};

}  // namespace plugin_sdk
