#pragma once

#include <string>
#include <string_view>

namespace classroom {

// The topics of one classroom, all under vemo/<classroom>/: the teacher's presence, control,
// notices, plug-in blobs and answers; each student's request for the state (sync/<device>,
// the one topic a student's account may write).
class ClassroomTopics {
public:
    explicit ClassroomTopics(std::string_view classroom) : base_("vemo/" + std::string(classroom) + "/") {}

    std::string presence() const { return base_ + "presence"; }
    std::string control() const { return base_ + "control"; }
    std::string notice() const { return base_ + "notice"; }
    std::string plugin(std::string_view name) const { return of("plugin", name); }
    std::string everyPlugin() const { return plugin("+"); }
    std::string sync(std::string_view device) const { return of("sync", device); }
    std::string everySync() const { return sync("+"); }
    std::string state(std::string_view device) const { return of("state", device); }
    // The last level of a topic <kind>/<name> of this classroom; "" for any other topic.
    std::string nameIn(std::string_view topic, std::string_view kind) const {
        const std::string prefix = base_ + std::string(kind) + "/";
        if (topic.substr(0, prefix.size()) != prefix) return {};
        return std::string(topic.substr(prefix.size()));
    }

private:
    std::string of(std::string_view kind, std::string_view name) const {
        return base_ + std::string(kind) + "/" + std::string(name);
    }

    std::string base_;
};

}  // namespace classroom
