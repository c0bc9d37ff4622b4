#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

class DisplayObject;
class Stage;

// The live display objects that listen for the frame broadcasts ("enterFrame", "render"),
// in creation order, so that frame notifications reach them whether or not they are on a
// stage. Objects that never listen cost nothing here. Internal to the display tree.
class DisplayObjectRegistry {
public:
    static std::uint64_t nextSerial();  // the serial of an object being created
    // The object of that serial is going: it is forgotten.
    static void remove(std::uint64_t serial);
    // The object registered a listener of the type (display objects report every one). A
    // listener of "enterFrame" wakes the event loop's frame ticks.
    static void listenerAdded(DisplayObject& object, std::uint64_t serial, std::string_view type);
    // Some live object listens for the broadcast type.
    static bool anyListening(const char* type);
    // Sends a plain event of the type to each live object listening for it (only those on
    // the stage when onStage is given). Objects created meanwhile wait for the next time;
    // objects destroyed meanwhile are skipped.
    static void broadcast(const char* type, const Stage* onStage = nullptr);
};

}  // namespace platform
