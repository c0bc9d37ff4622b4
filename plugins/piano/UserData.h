#pragma once

#include "platform/core/Value.h"
#include "plugin_sdk/RecordReplay.h"

namespace plugins::piano {

// The record of one key event, settings change or close, as it is announced and as it
// travels in blobs (each field truncated toward zero there).
struct UserData {
    static constexpr double kSettings = 0;
    static constexpr double kClose = -1;

    double key_name1 = 0;     // key number 1 to 88; kSettings; kClose
    double Time = 0;          // millisecond clock of the recording device (0 for settings)
    double radio = 0;         // 1 press, 0 release
    double yanyin_radio = 0;  // sustain flag
    double yinyu_num = 0;     // window width
    double yinyu_x = 0;       // window offset

    using Record = plugin_sdk::BlobRecord<6>;
    Record toRecord() const;
    static UserData fromRecord(const Record& record);
    // As announced: a map of the six fields by name.
    platform::Value toValue() const;
    static UserData fromValue(const platform::Value& value);

    bool operator==(const UserData&) const = default;
};

}  // namespace plugins::piano
