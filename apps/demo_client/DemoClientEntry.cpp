// The module's entry point: its root object is the demo screen.
#include "apps/demo_client/DemoClient.h"
#include "platform/host/ModuleExport.h"

std::shared_ptr<platform::Object> createModuleRoot() { return std::make_shared<demo_client::DemoClient>(); }
