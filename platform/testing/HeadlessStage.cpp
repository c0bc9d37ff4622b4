#include "platform/testing/HeadlessStage.h"

#include "platform/core/EventLoop.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/display/TreeDump.h"
#include "platform/gfx/PixelBuffer.h"

namespace platform::testing {
namespace {

// The manual clock must be on before the stage registers its frame listener, since
// switching clocks drops every listener.
std::shared_ptr<Stage> makeStage(int width, int height) {
    EventLoop::get().useManualClock();
    return std::make_shared<Stage>(width, height);
}

}  // namespace

HeadlessStage::HeadlessStage(int width, int height) : stage_(makeStage(width, height)) {}

HeadlessStage::~HeadlessStage() = default;

InputDispatcher& HeadlessStage::input() { return stage_->input(); }

void HeadlessStage::advance(std::int64_t ms) { EventLoop::get().advance(ms); }

std::shared_ptr<PixelBuffer> HeadlessStage::render() const { return Renderer().renderStage(*stage_); }

std::string HeadlessStage::dump() const { return dumpTree(*stage_); }

}  // namespace platform::testing
