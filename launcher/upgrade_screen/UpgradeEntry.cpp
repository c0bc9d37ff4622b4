// The module's entry point: its root object is the loading screen.
#include "launcher/upgrade_screen/LoadingScreen.h"
#include "platform/host/ModuleExport.h"

std::shared_ptr<platform::Object> createModuleRoot() { return std::make_shared<upgrade_screen::LoadingScreen>(); }
