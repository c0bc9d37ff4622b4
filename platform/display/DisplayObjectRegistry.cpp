#include "platform/display/DisplayObjectRegistry.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/EventLoop.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/SharedRef.h"

namespace platform {
namespace {

// Never destroyed: objects held by other statics may go after it at exit.
std::map<std::uint64_t, DisplayObject*>& liveObjects() {
    static auto* objects = new std::map<std::uint64_t, DisplayObject*>();
    return *objects;
}

// Serials of the objects that registered for a broadcast type at some time; pruned as
// broadcasts find them gone or no longer listening. Lets an idle frame skip the objects
// that never listen.
std::set<std::uint64_t>& broadcastListeners() {
    static auto* serials = new std::set<std::uint64_t>();
    return *serials;
}

std::uint64_t nextSerial = 1;

bool listensToBroadcasts(const DisplayObject& object) {
    return object.hasEventListener(DisplayEvent::ENTER_FRAME) || object.hasEventListener(DisplayEvent::RENDER);
}

}  // namespace

std::uint64_t DisplayObjectRegistry::add(DisplayObject* object) {
    std::uint64_t serial = nextSerial++;
    liveObjects().emplace(serial, object);
    return serial;
}

void DisplayObjectRegistry::remove(std::uint64_t serial) {
    liveObjects().erase(serial);
    broadcastListeners().erase(serial);
}

void DisplayObjectRegistry::listenerAdded(std::uint64_t serial, std::string_view type) {
    if (type == DisplayEvent::ENTER_FRAME || type == DisplayEvent::RENDER) broadcastListeners().insert(serial);
    if (type == DisplayEvent::ENTER_FRAME) EventLoop::get().wakeFrames();
}

bool DisplayObjectRegistry::anyListening(const char* type) {
    const auto& objects = liveObjects();
    for (std::uint64_t serial : broadcastListeners()) {
        const auto found = objects.find(serial);
        if (found != objects.end() && found->second->hasEventListener(type)) return true;
    }
    return false;
}

void DisplayObjectRegistry::broadcast(const char* type, const Stage* onStage) {
    auto& objects = liveObjects();
    auto& candidates = broadcastListeners();
    std::vector<std::uint64_t> listening;
    for (auto it = candidates.begin(); it != candidates.end();) {
        auto found = objects.find(*it);
        if (found == objects.end() || !listensToBroadcasts(*found->second)) {
            it = candidates.erase(it);
            continue;
        }
        const DisplayObject& object = *found->second;
        if (object.hasEventListener(type) && (!onStage || object.stage() == onStage)) listening.push_back(*it);
        ++it;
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
