#pragma once

#include <string>
#include <string_view>

namespace classroom {

// The topics of one classroom, all under vemo/<classroom>/.
class ClassroomTopics {
public:
    explicit ClassroomTopics(std::string_view classroom) : base_("vemo/" + std::string(classroom) + "/") {}

    std::string control() const { return base_ + "control"; }
    std::string plugin(std::string_view name) const { return base_ + "plugin/" + std::string(name); }
    std::string catchUp(std::string_view name) const { return base_ + "catchup/" + std::string(name); }
    std::string everyPlugin() const { return plugin("+"); }
    std::string everyCatchUp() const { return catchUp("+"); }
    // The plug-in name of a plugin/ or catchup/ topic of this classroom; "" for any other.
    std::string pluginOf(std::string_view topic, std::string_view kind) const {
        const std::string prefix = base_ + std::string(kind) + "/";
        if (topic.substr(0, prefix.size()) != prefix) return {};
        return std::string(topic.substr(prefix.size()));
    }

private:
    std::string base_;
};

}  // namespace classroom
