#pragma once

#include <string>

#include "platform/core/Value.h"

namespace classroom {

// What a link needs of its broker connection: ClassroomConnection, or a stand-in where a
// test or fuzz target feeds the link itself. Every message goes with QoS 1.
class ClassroomChannel {
public:
    virtual ~ClassroomChannel();

    virtual bool connected() const = 0;
    virtual bool subscribe(const std::string& topicFilter) = 0;
    virtual bool publish(const std::string& topic, const platform::Bytes& payload, bool retain) = 0;
    // While a lesson runs, a lost connection is tried again within a few seconds at most.
    virtual void setLessonRunning(bool running) = 0;
};

}  // namespace classroom
