/*
 * Runs two copies of one plug-in on separate stages and composes them, as bitmaps, on a third
 * stage that is shown. A timer carries blobs from the teacher's copy to the student's, while an
 * InputSplitter carries input from the shown stage back to the copies. Drawing goes from a copy's
 * stage into its frame, either whole or limited to the damaged area. A resize announced by a copy
 * runs through follow, which renews its stage size, frame, layout and input regions together,
 * since all of them depend on the same size.
 */
#include "PairView.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "InputSplitter.h"
#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/display/TreeDump.h"
#include "platform/gfx/PixelBuffer.h"

namespace plugin_host {

PairView::PairView(const std::string& moduleFile, double width, double height, std::int64_t relayMs)
    : relayTimer_(relayMs) {
    // The resize callback is not set yet while the copies are shown: follow needs the shown stage
    // and the splitter, which are made further down. Sizes announced until then are picked up by
    // showOn and placeSides.
    show(teacher_, moduleFile, Role::Teacher, width, height);
    show(student_, moduleFile, Role::Student, width, height);

    // Made last, so that it is the current stage: the one a window shows.
    shown_ = std::make_shared<platform::Stage>(teacher_.stage->stageWidth(), teacher_.stage->stageHeight());
    shown_->setColor(kGapColor);
    shown_->addChild(teacher_.view);
    shown_->addChild(student_.view);
    // Starts without regions because placeSides, called next, hands them over along with the rest
    // of the layout.
    input_ = std::make_unique<InputSplitter>(*shown_, std::vector<InputSplitter::Region>{});
    placeSides();
    refresh();
    // From now on a copy that changes its size moves what is beside it.
    for (Side* side : {&teacher_, &student_}) side->copy->onResize([this, side] { follow(*side); });

    relayTimer_.onTick([this] {
        // A missing or empty blob means there is nothing to replay, so the student's copy is not
        // called.
        if (auto blob = teacher_.copy->getData(); blob && !blob->empty()) relay(*blob);
    });
    relayTimer_.start();
}

// The timer and the frame listener both call back into this object, and the event loop outlives
// it, so both are detached before the members go.
PairView::~PairView() {
    relayTimer_.stop();
    if (frameListener_) platform::EventLoop::get().removeFrameListener(frameListener_);
}

void PairView::followFrames() {
    // Any damage on a copy's stage wakes the frame ticks; none asks for the next one.
    if (frameListener_ == 0)
        frameListener_ = platform::EventLoop::get().addFrameListener([this] { redrawChanged(); },
                                                                     [this] { return changed(); });
}

bool PairView::changed() const { return teacher_.stage->hasDamage() || student_.stage->hasDamage(); }

// Draws only the sides with damage, and only the damaged part. The frame's bounds go along with
// the request, and when no area comes back that side is not drawn.
void PairView::redrawChanged() {
    for (Side* side : {&teacher_, &student_}) {
        if (!side->stage->hasDamage()) continue;
        const platform::PixelRect whole{0, 0, side->frame->width(), side->frame->height()};
        if (const auto area = side->stage->takeDamage({}, whole)) draw(*side, area);
    }
}

// An area of nullopt draws the whole stage. The frame is marked dirty after its pixels have been
// written, so that its bitmap is shown anew.
void PairView::draw(Side& side, const std::optional<platform::PixelRect>& area) {
    const platform::Renderer renderer;
    renderer.renderStage(*side.stage, *side.frame, {}, area);
    side.frame->markDirty();
    ++copiesDrawn_;
}

// The copy is sized and given its role before takeFrame runs, because the frame takes its
// dimensions from the stage that showOn has fitted. The view must exist by then as well.
void PairView::show(Side& side, const std::string& moduleFile, Role role, double width, double height) {
    side.stage = std::make_shared<platform::Stage>();
    side.copy = std::make_unique<PluginCopy>(moduleFile, roleName(role));
    side.copy->showOn(*side.stage, width, height, role);
    side.view = std::make_shared<platform::Bitmap>();
    side.view->setName(roleName(role));
    takeFrame(side);
}

// A frame of the stage's size, shown by the side's view; drawn when next refreshed.
void PairView::takeFrame(Side& side) {
    side.frame = std::make_shared<platform::PixelBuffer>(side.stage->stageWidth(), side.stage->stageHeight(), false);
    side.view->setBitmapData(side.frame);
}

// The student's copy right of the teacher's and the gap, the shown stage around both, and
// the input regions over them.
void PairView::placeSides() {
    // Two copies of 400x300 put the student's view at x = 408 and make the shown stage 808x300;
    // with unequal heights the taller one counts.
    const int teacherWidth = teacher_.stage->stageWidth();
    const int studentWidth = student_.stage->stageWidth();
    student_.view->setX(teacherWidth + kGap);
    const int shownWidth = teacherWidth + kGap + studentWidth;
    const int shownHeight = std::max(teacher_.stage->stageHeight(), student_.stage->stageHeight());
    if (shown_->stageWidth() != shownWidth || shown_->stageHeight() != shownHeight)
        shown_->setStageSize(shownWidth, shownHeight);
    input_->setRegions({{teacher_.stage.get(), 0, double(teacherWidth)},
                        {student_.stage.get(), double(teacherWidth + kGap), double(studentWidth)}});
}

// Plug-ins may announce a resize without a change, and fitStage then returns false and nothing is
// rebuilt. Otherwise the stage has its new size before takeFrame reads it, and the new frame is
// drawn whole because it starts without content.
void PairView::follow(Side& side) {
    if (!side.copy->fitStage(*side.stage)) return;
    takeFrame(side);
    placeSides();
    drawWhole(side);
}

// A refusal ends here as a log line, so one bad blob stops neither the timer nor a script's
// getdata. deliver, in contrast, lets the error through to its caller.
void PairView::relay(const platform::Bytes& blob) {
    try {
        student_.copy->update(blob);
    } catch (const platform::Error& e) {
        platform::trace(std::string("[plugin-host] student: update-failed ") + e.what());
    }
}

// The blob is returned as the plug-in gave it, empty or missing included; only the relaying is
// skipped for those.
std::optional<platform::Bytes> PairView::collect() {
    auto blob = teacher_.copy->getData();
    if (blob && !blob->empty()) relay(*blob);
    return blob;
}

void PairView::deliver(const platform::Bytes& blob) { student_.copy->update(blob); }

// Sizes the plug-ins only. Stages, frames and layout change when a copy announces its resize and
// follow runs.
void PairView::setSize(double width, double height) {
    teacher_.copy->setSize(width, height);
    student_.copy->setSize(width, height);
}

// Draws both copies whether or not they have damage, so the frames are current even when no frame
// listener is registered.
void PairView::refresh() {
    for (Side* side : {&teacher_, &student_}) drawWhole(*side);
}

void PairView::drawWhole(Side& side) {
    // Drawn whole now, so what the stage had pending is drawn already.
    side.stage->takeDamage({}, {0, 0, side.frame->width(), side.frame->height()});
    draw(side, std::nullopt);
}

// Dumps the copies' own stages, since the shown stage holds only their bitmaps. The ordered JSON
// type keeps the teacher's tree first.
std::string PairView::dump() {
    nlohmann::ordered_json both;
    both["teacher"] = nlohmann::ordered_json::parse(platform::dumpTree(*teacher_.stage));
    both["student"] = nlohmann::ordered_json::parse(platform::dumpTree(*student_.stage));
    return both.dump(2);
}

}  // namespace plugin_host
