#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"

namespace platform {
class Object;
}
namespace halvern::ui {
class ITipDisplayer;
class IUserInfoContainer;
}  // namespace halvern::ui

namespace halvern::bitmapui {

class HxBitmap;
class HxComponent;
class IHxEditor;

// The services every component shares, and the entry animation's list and frame tick.
struct ComponentServices {
    std::shared_ptr<HxComponent> ticker;  // never shown; created on first use
    std::vector<std::weak_ptr<HxComponent>> moveList;
    platform::Subscription moveTick;
    std::shared_ptr<ui::ITipDisplayer> tipDisplayer;
    std::shared_ptr<platform::Object> cmdCaller;
    std::shared_ptr<ui::IUserInfoContainer> proBindingSource;
    std::shared_ptr<IHxEditor> editor;
    std::string projectPath;  // of the layout element built last
    std::string defaultNamespace = "default";
    std::weak_ptr<HxBitmap> globalClicker;  // the bitmap of the clicked set clicked last
    // Radio button groups by name, shared by every container and document.
    std::map<std::string, std::vector<std::weak_ptr<HxComponent>>, std::less<>> radioGroups;
};

}  // namespace halvern::bitmapui
