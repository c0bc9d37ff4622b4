#include "platform/display/DisplayObjectRegistry.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/EventLoop.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/SharedRef.h"

namespace platform {
namespace {

// Objects that registered for a broadcast type at some time, by serial (creation order);
// pruned as broadcasts find them no longer listening, and as they go. Never destroyed:
// objects held by other statics may go after it at exit.
std::map<std::uint64_t, DisplayObject*>& broadcastListeners() {
    static auto* objects = new std::map<std::uint64_t, DisplayObject*>();
    return *objects;
}

std::uint64_t lastSerial = 0;

bool listensToBroadcasts(const DisplayObject& object) {
    return object.hasEventListener(DisplayEvent::ENTER_FRAME) || object.hasEventListener(DisplayEvent::RENDER);
}

}  // namespace

std::uint64_t DisplayObjectRegistry::nextSerial() { return ++lastSerial; }

void DisplayObjectRegistry::remove(std::uint64_t serial) { broadcastListeners().erase(serial); }

void DisplayObjectRegistry::listenerAdded(DisplayObject& object, std::uint64_t serial, std::string_view type) {
    if (type == DisplayEvent::ENTER_FRAME || type == DisplayEvent::RENDER) broadcastListeners().emplace(serial, &object);
    if (type == DisplayEvent::ENTER_FRAME) EventLoop::get().wakeFrames();
}

bool DisplayObjectRegistry::anyListening(const char* type) {
    for (const auto& [serial, object] : broadcastListeners()) {
        if (object->hasEventListener(type)) return true;
    }
    return false;
}

void DisplayObjectRegistry::broadcast(const char* type, const Stage* onStage) {
    auto& candidates = broadcastListeners();
    std::vector<std::uint64_t> listening;
    for (auto it = candidates.begin(); it != candidates.end();) {
        const DisplayObject& object = *it->second;
        if (!listensToBroadcasts(object)) {
            it = candidates.erase(it);
            continue;
        }
        if (object.hasEventListener(type) && (!onStage || object.stage() == onStage)) listening.push_back(it->first);
        ++it;
    }
    for (std::uint64_t serial : listening) {
        auto found = candidates.find(serial);
        if (found == candidates.end()) continue;  // destroyed by an earlier listener
        auto keepAlive = retain(found->second);
        Event event(type);
        keepAlive->dispatchEvent(event);
    }
}

}  // namespace platform
