// The piano's module file: its root object is the plug-in itself.
#include "platform/host/ModuleExport.h"
#include "plugins/piano/PianoPlugin.h"

std::shared_ptr<platform::Object> createModuleRoot() { return std::make_shared<plugins::piano::PianoPlugin>(); }
