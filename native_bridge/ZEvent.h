#pragma once

#include <string>

#include "platform/core/Event.h"

namespace native_bridge {

// A result of the native device services: a type and the text the native side sent with
// its status report. It neither bubbles nor can be cancelled.
class ZEvent : public platform::Event {
public:
    static constexpr const char* RECEIVED_PERMISSION = "Received_Permission_Status";
    static constexpr const char* RECEIVED_VIDEO_RUL = "Received_Url";
    static constexpr const char* RECEIVED_SCREENSHOT_URL = "Received_ScreenShot_Url";
    static constexpr const char* RECEIVED_GETUI_CLIENTID = "Received_Getui_ClientId";
    static constexpr const char* OTHER_EVENT = "Other";

    ZEvent(std::string type, std::string data);

    const std::string& data() const { return data_; }

    // The notification type a status code is delivered as: the four known codes as they
    // are, anything else as OTHER_EVENT.
    static std::string typeForCode(const std::string& code);

private:
    std::string data_;
};

}  // namespace native_bridge
