// The protractor's module file: its root object is the plug-in itself.
#include "platform/host/ModuleExport.h"
#include "plugins/protractor/Test5.h"

std::shared_ptr<platform::Object> createModuleRoot() { return std::make_shared<plugins::protractor::Test5>(); }
