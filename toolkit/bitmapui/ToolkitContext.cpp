#include "toolkit/bitmapui/ToolkitContext.h"

#include <utility>

#include "toolkit/bitmapui/ComponentServices.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/LayoutReaderState.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/manager/LanguageManager.h"
#include "toolkit/manager/UiResource.h"
#include "toolkit/net/StepLoader.h"
#include "toolkit/ui/ITipDisplayer.h"
#include "toolkit/ui/IUserInfoContainer.h"
#include "toolkit/bitmapui/IHxEditor.h"

namespace halvern::bitmapui {

namespace {

std::unique_ptr<ToolkitContext>& slot() {
    static std::unique_ptr<ToolkitContext> context;
    return context;
}

}  // namespace

ToolkitContext::ToolkitContext()
    : components_(std::make_unique<ComponentServices>()),
      reader_(std::make_unique<LayoutReaderState>()),
      style_(std::make_unique<StyleSettings>()),
      atlas_(std::make_unique<manager::UiResource>()) {}

ToolkitContext::~ToolkitContext() = default;

ToolkitContext& ToolkitContext::current() {
    auto& context = slot();
    if (!context) context = std::make_unique<ToolkitContext>();
    return *context;
}

void ToolkitContext::reset() {
    net::StepLoader::resetShared();
    manager::LanguageManager::clear();
    // The old context goes only after the new one is in place, so that whatever its
    // release runs finds a context.
    auto fresh = std::make_unique<ToolkitContext>();
    // Serials go on counting, so that nothing addressed to an old document matches a new one.
    if (slot()) fresh->reader().serial = slot()->reader().serial + 1;
    auto old = std::exchange(slot(), std::move(fresh));
    old.reset();
}

}  // namespace halvern::bitmapui
