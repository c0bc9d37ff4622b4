#pragma once

#include "platform/core/Event.h"

namespace plugins::piano {

// The piano's notifications: "keyBchange" with the list [key number, millisecond clock,
// 1 press or 0 release], and "userdata" with a UserData (as UserData::toValue).
class MyEvent : public platform::Event {
public:
    static constexpr const char* KEYBCHANGE = "keyBchange";
    static constexpr const char* USERDATA = "userdata";

    MyEvent(std::string type, platform::Value data) : Event(std::move(type), false, data), data(std::move(data)) {}

    platform::Value data;
};

}  // namespace plugins::piano
