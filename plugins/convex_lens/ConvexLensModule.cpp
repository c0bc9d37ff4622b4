// The convex-lens bench's module file: its root object is the plug-in itself.
#include "platform/host/ModuleExport.h"
#include "plugins/convex_lens/TuTouJing.h"

std::shared_ptr<platform::Object> createModuleRoot() { return std::make_shared<plugins::convex_lens::TuTouJing>(); }
