#include "platform/display/Stage.h"

#include <algorithm>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/MemberTable.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/DisplayObjectRegistry.h"
#include "platform/display/FocusEvent.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/SharedRef.h"

namespace platform {
namespace {

constexpr double kDefaultFrameRate = 24;

// Never destroyed: a stage held by another static may go after it at exit.
std::vector<Stage*>& liveStages() {
    static auto* stages = new std::vector<Stage*>();
    return *stages;
}

void checkSize(int width, int height) {
    if (width <= 0 || height <= 0) throw Error("a stage needs a size above 0 × 0");
}

// Where content of the given extent lies along one axis of the window: start, middle or end.
double alignOffset(int where, double window, double content) {
    if (where == 0) return 0;
    if (where == 1) return (window - content) / 2;
    return window - content;
}

}  // namespace

Stage::Stage(int stageWidth, int stageHeight)
    : stageWidth_(stageWidth), stageHeight_(stageHeight), input_(std::make_unique<InputDispatcher>(*this)) {
    checkSize(stageWidth, stageHeight);
    stage_ = this;
    liveStages().push_back(this);
    EventLoop& loop = EventLoop::get();
    if (loop.frameRate() <= 0) loop.setFrameRate(kDefaultFrameRate);
    frameListener_ = loop.addFrameListener([this] { onFrame(); });
}

Stage::~Stage() {
    EventLoop::get().removeFrameListener(frameListener_);
    auto& stages = liveStages();
    stages.erase(std::remove(stages.begin(), stages.end(), this), stages.end());
    focus_ = nullptr;
    input_.reset();
}

Stage* Stage::current() {
    const auto& stages = liveStages();
    return stages.empty() ? nullptr : stages.back();
}

void Stage::setStageSize(int stageWidth, int stageHeight) {
    checkSize(stageWidth, stageHeight);
    stageWidth_ = stageWidth;
    stageHeight_ = stageHeight;
}

Matrix Stage::windowTransform(int windowWidth, int windowHeight) const {
    double sx = double(windowWidth) / stageWidth_;
    double sy = double(windowHeight) / stageHeight_;
    switch (scaleMode_) {
        case StageScaleMode::ExactFit: return Matrix::scaling(sx, sy);
        case StageScaleMode::ShowAll: sx = sy = std::min(sx, sy); break;
        case StageScaleMode::NoBorder: sx = sy = std::max(sx, sy); break;
        case StageScaleMode::NoScale: sx = sy = 1; break;
    }
    int code = static_cast<int>(align_);  // row-major 3 × 3: top-left ... bottom-right
    double dx = alignOffset(code % 3, windowWidth, stageWidth_ * sx);
    double dy = alignOffset(code / 3, windowHeight, stageHeight_ * sy);
    return {sx, 0, 0, sy, dx, dy};
}

Point Stage::windowToStage(Point window, int windowWidth, int windowHeight) const {
    return windowTransform(windowWidth, windowHeight).inverted().apply(window);
}

double Stage::frameRate() const { return EventLoop::get().frameRate(); }

void Stage::setFrameRate(double framesPerSecond) { EventLoop::get().setFrameRate(framesPerSecond); }

void Stage::setFocus(InteractiveObject* object) {
    if (object && object->stage() != this) object = nullptr;
    if (object == focus_) return;
    auto previous = retain(focus_);
    auto next = retain(object);
    focus_ = object;
    if (previous) {
        FocusEvent out(FocusEvent::FOCUS_OUT, next);
        previous->dispatchEvent(out);
    }
    if (next && focus_ == object) {
        FocusEvent in(FocusEvent::FOCUS_IN, previous);
        next->dispatchEvent(in);
    }
}

void Stage::subtreeLeaving(const DisplayObject& root) {
    for (const DisplayObject* o = focus_; o; o = o->parent()) {
        if (o == &root) {
            setFocus(nullptr);
            return;
        }
    }
}

// Only the current stage broadcasts "enterFrame" (it reaches every object, so several
// stages must not each send it); then each invalidated stage gets its "render".
void Stage::onFrame() {
    if (current() != this) return;
    DisplayObjectRegistry::broadcast(DisplayEvent::ENTER_FRAME);
    std::vector<Stage*> stages = liveStages();
    for (Stage* stage : stages) {
        auto& live = liveStages();
        if (std::find(live.begin(), live.end(), stage) == live.end() || !stage->invalidated_) continue;
        stage->invalidated_ = false;
        DisplayObjectRegistry::broadcast(DisplayEvent::RENDER, stage);
    }
}

const MemberTable& Stage::classMembers() {
    using S = Stage;
    static const auto table =
        MemberTableOf<S>("Stage", &DisplayObjectContainer::classMembers())
            .getter("stageWidth", [](const S& s) { return s.stageWidth(); })
            .getter("stageHeight", [](const S& s) { return s.stageHeight(); })
            .property("frameRate", [](const S& s) { return s.frameRate(); },
                      [](S& s, const Value& v) { s.setFrameRate(v.toNumber()); })
            .property("color", [](const S& s) { return s.color(); },
                      [](S& s, const Value& v) { s.setColor(static_cast<std::uint32_t>(v.toNumber())); });
    return table;
}

}  // namespace platform
