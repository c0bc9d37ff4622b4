// The module's entry point: its root object is the classroom screen.
#include "apps/demo_client/ClassroomClient.h"
#include "platform/host/ModuleExport.h"

std::shared_ptr<platform::Object> createModuleRoot() { return std::make_shared<demo_client::ClassroomClient>(); }
