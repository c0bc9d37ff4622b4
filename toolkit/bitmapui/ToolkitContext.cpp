#include "toolkit/bitmapui/ToolkitContext.h"

#include <utility>

#include "platform/core/EventLoop.h"
#include "toolkit/bitmapui/ComponentServices.h"
#include "toolkit/bitmapui/LayoutReaderState.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/manager/LanguageManager.h"
#include "toolkit/manager/UiResource.h"
#include "toolkit/net/StepLoader.h"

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
    auto fresh = std::make_unique<ToolkitContext>();
    // Serials go on counting, so that nothing addressed to an old document matches a new one.
    if (slot()) fresh->reader().serial = slot()->reader().serial + 1;
    // The old context is released from the loop, not here: a reset from inside a toolkit
    // callback (a document's completion) must not pull the state from under its caller.
    std::shared_ptr<ToolkitContext> old = std::exchange(slot(), std::move(fresh));
    if (old) platform::EventLoop::get().post([old] {});
}

}  // namespace halvern::bitmapui

namespace halvern::manager {

// The registry lives in the context, so that a reset drops the atlases with the rest.
UiResource& UiResource::me() { return bitmapui::ToolkitContext::current().atlas(); }

}  // namespace halvern::manager
