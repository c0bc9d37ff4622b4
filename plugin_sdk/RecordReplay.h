#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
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
// blob's records to the replay queue and starts the replay timer; each tick applies
// exactly one record from the front, and a tick that finds the queue empty stops the
// timer. Everything runs on the event thread.
template <std::size_t Width>
class RecordReplay {
public:
    using Record = BlobRecord<Width>;
    // Applies one replayed record as if the user had made it, without recording it.
    // Returning false leaves the record at the front of the queue, to be tried again at
    // the next tick (the records behind it wait).
    using Apply = std::function<bool(const Record&)>;

    RecordReplay(BlobLayout layout, std::int64_t intervalMs, Apply apply)
        : format_(layout, Width), timer_(intervalMs), apply_(std::move(apply)) {
        timer_.onTick([this] { tick(); });
    }

    void record(const Record& record) {
        pending_.push_back(record);
        lastRecorded_ = record;
    }

    // The pending records as a blob (the layout decides the form of "nothing pending").
    platform::Bytes drain() {
        platform::Bytes blob = blobOf(pending_);
        pending_.clear();
        return blob;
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
    // The record this copy recorded last, drained or not; nullopt before the first.
    const std::optional<Record>& lastRecorded() const { return lastRecorded_; }
    // Blobs of `records` in this plug-in's layout, for snapshots.
    platform::Bytes blobOf(const std::vector<Record>& records) const {
        std::vector<std::int32_t> values;
        values.reserve(records.size() * Width);
        for (const Record& record : records) values.insert(values.end(), record.begin(), record.end());
        return format_.write(values);
    }
    const BlobFormat& format() const { return format_; }
    const std::deque<Record>& queue() const { return queue_; }
    bool replaying() const { return timer_.running(); }
    std::int64_t intervalMs() const { return timer_.delay(); }

private:
    void tick() {
        if (queue_.empty()) {
            timer_.stop();
            return;
        }
        const Record record = queue_.front();
        queue_.pop_front();
        bool applied = true;
        try {
            applied = apply_(record);
        } catch (const std::exception& e) {
            platform::trace(std::string("[RecordReplay] replaying a record failed: ") + e.what());
        }
        if (!applied) queue_.push_front(record);
    }

    BlobFormat format_;
    std::vector<Record> pending_;
    std::optional<Record> lastRecorded_;
    std::deque<Record> queue_;
    platform::Timer timer_;
    Apply apply_;
};

}  // namespace plugin_sdk
