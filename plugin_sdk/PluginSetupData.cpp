/*
 * Converts between the setup record and a dynamic value, accepting maps and objects alike but
 * producing a map.
 */
#include "plugin_sdk/PluginSetupData.h"

#include "platform/core/Object.h"

namespace plugin_sdk {
namespace {

// A value that is neither map nor object gives null, so fromValue(null) yields version 0, classId
// 0 and null data instead of an error.
platform::Value member(const platform::Value& value, std::string_view name) {
    if (value.isMap()) return value.get(name);
    if (value.isObject()) return value.asObject()->get(name);
    return {};
}

}  // namespace

PluginSetupData PluginSetupData::fromValue(const platform::Value& value) {
    PluginSetupData record;
    record.version = member(value, "version").toInt();
    record.classId = member(value, "classId").toInt();
    record.data = member(value, "data");
    return record;
}

platform::Value PluginSetupData::toValue() const {
    platform::Value map = platform::Value::map();
    map.set("version", version);
    map.set("classId", classId);
    map.set("data", data);
    return map;
}

}  // namespace plugin_sdk
