#pragma once

// The codes of the status reports this extension sends; the level carries the payload.
namespace extensions::zdev::status {

inline constexpr char kPermission[] = "Received_Permission_Status";
inline constexpr char kScreenshotUrl[] = "Received_ScreenShot_Url";
inline constexpr char kPushClientId[] = "Received_Getui_ClientId";
inline constexpr char kOther[] = "Other";

}  // namespace extensions::zdev::status
