/*
 * Builds the event for a native status report and picks the type it is delivered under.
 */
#include "native_bridge/ZEvent.h"

namespace native_bridge {

// The base class is initialised first and needs data intact, so data is moved only afterwards,
// into the member.
ZEvent::ZEvent(std::string type, std::string data)
    : Event(std::move(type), false, data), data_(std::move(data)) {}

std::string ZEvent::typeForCode(const std::string& code) {
    for (const char* known : {RECEIVED_VIDEO_RUL, RECEIVED_PERMISSION, RECEIVED_SCREENSHOT_URL,
                              RECEIVED_GETUI_CLIENTID}) {
        if (code == known) return code;
    }
    return OTHER_EVENT;
}

}  // namespace native_bridge
