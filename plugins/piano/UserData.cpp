/*
 * Converts a key event or settings change between its struct, a six-slot integer record and a map
 * keyed by field name.
 */
#include "plugins/piano/UserData.h"

#include "plugin_sdk/Int32.h"

namespace plugins::piano {

UserData::Record UserData::toRecord() const {
    using plugin_sdk::toInt32;
    // Slot order is the format: fromRecord reads the same positions, so both must change together.
    // A window offset of 152.7 comes back as 152.
    return {toInt32(key_name1), toInt32(Time), toInt32(radio), toInt32(yanyin_radio), toInt32(yinyu_num),
            toInt32(yinyu_x)};
}

UserData UserData::fromRecord(const Record& r) {
    return {double(r[0]), double(r[1]), double(r[2]), double(r[3]), double(r[4]), double(r[5])};
}

platform::Value UserData::toValue() const {
    // Values stay doubles here, so fractions survive, unlike in the record.
    return platform::ValueMap{{"key_name1", key_name1}, {"Time", Time},          {"radio", radio},
                              {"yanyin_radio", yanyin_radio}, {"yinyu_num", yinyu_num}, {"yinyu_x", yinyu_x}};
}

UserData UserData::fromValue(const platform::Value& v) {
    return {v.get("key_name1").toNumber(), v.get("Time").toNumber(),      v.get("radio").toNumber(),
            v.get("yanyin_radio").toNumber(), v.get("yinyu_num").toNumber(), v.get("yinyu_x").toNumber()};
}

}  // namespace plugins::piano
