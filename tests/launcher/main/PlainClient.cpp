// A main client module whose root offers neither MainInfo nor call.
#include "platform/display/DrawingContainer.h"
#include "platform/host/ModuleExport.h"

std::shared_ptr<platform::Object> createModuleRoot() {
    auto root = std::make_shared<platform::DrawingContainer>();
    root->setName("plainClient");
    return root;
}
