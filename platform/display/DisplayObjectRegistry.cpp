#include "platform/display/DisplayObjectRegistry.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/SharedRef.h"

namespace platform {
namespace {

// Never destroyed: objects held by other statics may go after it at exit.
std::map<std::uint64_t, DisplayObject*>& liveObjects() {
    static auto* objects = new std::map<std::uint64_t, DisplayObject*>();
    return *objects;
}

std::uint64_t nextSerial = 1;

}  // namespace

std::uint64_t DisplayObjectRegistry::add(DisplayObject* object) {
    std::uint64_t serial = nextSerial++;
    liveObjects().emplace(serial, object);
    return serial;
}

void DisplayObjectRegistry::remove(std::uint64_t serial) { liveObjects().erase(serial); }

void DisplayObjectRegistry::broadcast(const char* type, const Stage* onStage) {
    auto& objects = liveObjects();
    std::vector<std::uint64_t> listening;
    for (const auto& [serial, object] : objects) {
        if (object->hasEventListener(type) && (!onStage || object->stage() == onStage))
            listening.push_back(serial);
    }
    for (std::uint64_t serial : listening) {
        auto found = objects.find(serial);
        if (found == objects.end()) continue;  // destroyed by an earlier listener
        auto keepAlive = retain(found->second);
        Event event(type);
        keepAlive->dispatchEvent(event);
    }
}

}  // namespace platform
