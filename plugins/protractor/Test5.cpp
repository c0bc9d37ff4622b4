/*
 * Turns stage presses and moves into a measured angle, and draws angles again from records made by
 * another copy. Pointer listeners sit on the stage only while the plug-in is on it and the
 * measurement is unfinished; they drive step_ through onPress, onRelease and onMove. Each move
 * while measuring goes through showAngle and into replay_, from which getData takes the blobs. In
 * the other direction update feeds replay_, whose callback replayRecord ends in the same
 * showAngle, so both paths share the two line layers and the label.
 */
#include "plugins/protractor/Test5.h"

#include <cmath>
#include <string>

#include "platform/core/MemberTable.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "plugin_sdk/Int32.h"
#include "plugins/protractor/AngleReading.h"
#include "plugins/protractor/ArcPath.h"
#include "plugins/protractor/LabelPlacement.h"

namespace plugins::protractor {
namespace {

using platform::Point;
using plugin_sdk::toInt32;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The fraction is cut off, not rounded: 89.9 reads 89.
std::string labelText(double angle) { return std::to_string(toInt32(angle)) + "\u00B0"; }

}  // namespace

// The callback holds a plain this; replay_ is a member declared after the label and the layers, so
// it is destroyed before them.
Test5::Test5()
    : replay_(plugin_sdk::BlobLayout::CountedGroups, kReplayIntervalMs,
              [this](const Record& record) { replayRecord(record); }) {
    buildDisplay();
    addEventListener(platform::DisplayEvent::ADDED_TO_STAGE, [this](platform::Event& event) {
        if (event.target() == this) listenOnStage();
    });
    addEventListener(platform::DisplayEvent::REMOVED_FROM_STAGE, [this](platform::Event& event) {
        if (event.target() == this) stopListening();
    });
}

Test5::~Test5() = default;

// Built at construction rather than on the stage, so that a copy can replay blobs before
// the host has shown it.
void Test5::buildDisplay() {
    graphics().beginFill(kWhite);
    graphics().drawRect(0, 0, kDesignWidth, kDesignHeight);
    graphics().endFill();

    lbl_ = std::make_shared<platform::TextField>();
    lbl_->setName("lbl");
    lineLayer_ = std::make_shared<platform::Shape>();
    lineLayer_->setName("lineLayer");
    // Set once, because this layer is never cleared; lineLayer2 gets its style in showAngle after
    // each clear.
    lineLayer_->graphics().lineStyle(1, kBlack, 1);
    lineLayer2_ = std::make_shared<platform::Shape>();
    lineLayer2_->setName("lineLayer2");
    addChild(lbl_);
    addChild(lineLayer_);
    addChild(lineLayer2_);
}

void Test5::listenOnStage() {
    const auto shown = stage() ? std::static_pointer_cast<platform::NotificationSource>(stage()->weak_from_this().lock())
                               : nullptr;
    if (shown && listenedStage_.lock() == shown) return;  // moved within the stage
    stopListening();
    // A finished measurement stays frozen even when the plug-in is taken off the stage and added
    // again.
    if (step_ == Step::Done || !shown) return;
    // Must be set before the listen calls, which lock it to tie each subscription to its stage.
    listenedStage_ = shown;
    listen(*shown, platform::PointerEvent::MOUSE_DOWN, &Test5::onPress);
    listen(*shown, platform::PointerEvent::MOUSE_UP, &Test5::onRelease);
    listen(*shown, platform::PointerEvent::MOUSE_MOVE, &Test5::onMove);
}

void Test5::listen(platform::NotificationSource& shown, const char* type, PointerHandler handler) {
    // Held weakly: the stage may keep the listener longer than we live.
    std::weak_ptr<platform::Object> weakSelf = weak_from_this();
    const platform::ListenerId id = shown.addEventListener(type, [weakSelf, handler](platform::Event& event) {
        auto self = std::static_pointer_cast<Test5>(weakSelf.lock());
        auto* pointer = dynamic_cast<platform::PointerEvent*>(&event);
        if (self && pointer) (self.get()->*handler)(self->globalToLocal(pointer->stagePoint()));
    });
    stageListeners_.emplace_back(listenedStage_.lock(), id);
}

void Test5::stopListening() {
    stageListeners_.clear();
    listenedStage_.reset();
}

// A second press counts only after the first was released; a press in WaitingForRelease or Done
// falls to default and changes nothing.
void Test5::onPress(Point local) {
    switch (step_) {
    case Step::WaitingForVertex:
        starPosX_ = toInt32(local.x);
        starPosY_ = toInt32(local.y);
        step_ = Step::WaitingForRelease;
        break;
    case Step::WaitingForFirstArm:
        lineLayer_->graphics().moveTo(starPosX_, starPosY_);
        // The arm is drawn to the exact pointer position, while the fields keep whole numbers:
        // 150.7 is drawn but 150 is recorded.
        lineLayer_->graphics().lineTo(local.x, local.y);
        firstPosX_ = toInt32(local.x);
        firstPosY_ = toInt32(local.y);
        step_ = Step::Measuring;
        break;
    case Step::Measuring:
        step_ = Step::Done;
        stopListening();
        break;
    default:
        break;
    }
}

void Test5::onRelease(Point) {
    if (step_ == Step::WaitingForRelease) step_ = Step::WaitingForFirstArm;
}

void Test5::onMove(Point local) {
    if (step_ != Step::Measuring) return;
    secPosX_ = toInt32(local.x);
    secPosY_ = toInt32(local.y);
    // The angle is measured from the same whole numbers that are recorded, so the label here
    // agrees with the one a replay shows; only the drawn ends of the arms can differ, by less than
    // a unit.
    const Record record{starPosX_, starPosY_, firstPosX_, firstPosY_, secPosX_, secPosY_};
    showAngle(record, local);
    replay_.record(record);
}

void Test5::showAngle(const Record& record, Point drawnEnd) {
    const Point vertex{double(record[0]), double(record[1])};
    const Point firstEnd{double(record[2]), double(record[3])};
    const Point secondEnd{double(record[4]), double(record[5])};

    platform::Graphics& g = lineLayer2_->graphics();
    // Clearing comes first so that only the newest arm and arc remain, and the style is set again
    // afterwards.
    g.clear();
    g.lineStyle(1, kBlack, 1);
    g.moveTo(vertex.x, vertex.y);
    g.lineTo(drawnEnd.x, drawnEnd.y);

    const AngleReading reading = AngleReading::measure(vertex, firstEnd, secondEnd);
    arc_ = ArcPath(vertex, kArcRadius, reading.theta1, reading.value).points();
    g.moveTo(arc_.front().x, arc_.front().y);
    for (std::size_t i = 1; i < arc_.size(); ++i) g.lineTo(arc_[i].x, arc_[i].y);

    lbl_->setText(labelText(reading.value));
    if (const auto place = placeLabel(vertex, reading)) {
        lbl_->setX(place->x);
        lbl_->setY(place->y);
    }
    lbl_->setWidth(lbl_->textWidth() + 4);
}

// Leaves step_ and the position fields alone, so a measurement the user has under way goes on from
// its own vertex. Nothing is recorded here, so replayed records are not sent back.
void Test5::replayRecord(const Record& record) {
    // Every replayed record draws its first arm again; this layer is never cleared.
    lineLayer_->graphics().moveTo(record[0], record[1]);
    lineLayer_->graphics().lineTo(record[2], record[3]);
    showAngle(record, {double(record[4]), double(record[5])});
}

std::optional<platform::Bytes> Test5::getData() { return replay_.drain(); }

void Test5::update(const platform::Bytes& blob) { replay_.receive(blob); }

// Built on the first call and linked to the base class's table. The position getters give the
// user's own presses and moves, since replay does not write those fields.
const platform::MemberTable& Test5::classMembers() {
    using T = Test5;
    static const auto table = platform::MemberTableOf<T>("Test5", &PluginComponent::classMembers())
                                  .getter("lbl", [](const T& t) { return t.lbl_; })
                                  .getter("lineLayer", [](const T& t) { return t.lineLayer_; })
                                  .getter("lineLayer2", [](const T& t) { return t.lineLayer2_; })
                                  .getter("StarPosX", [](const T& t) { return t.starPosX_; })
                                  .getter("StarPosY", [](const T& t) { return t.starPosY_; })
                                  .getter("FirstPosX", [](const T& t) { return t.firstPosX_; })
                                  .getter("FirstPosY", [](const T& t) { return t.firstPosY_; })
                                  .getter("SecPosX", [](const T& t) { return t.secPosX_; })
                                  .getter("SecPosY", [](const T& t) { return t.secPosY_; });
    return table;
}

}  // namespace plugins::protractor
