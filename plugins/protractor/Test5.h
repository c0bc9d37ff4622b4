#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/NotificationSource.h"
#include "platform/core/Subscription.h"
#include "platform/gfx/Point.h"
#include "plugin_sdk/PluginComponent.h"
#include "plugin_sdk/RecordReplay.h"

namespace platform {
class Event;
class Shape;
class TextField;
}  // namespace platform

namespace plugins::protractor {

// The protractor: a first press marks the vertex, a second press fixes the first arm,
// then the second arm follows the pointer with a small arc and a label giving the angle
// in whole degrees, until a third press freezes it. Every position of the second arm is
// recorded as (vertex, first-arm end, second-arm end); the other copies replay the
// records one every 17 ms onto the same layers, whatever their own user is doing.
//
// Presses, releases and moves count anywhere on the stage; positions are taken in the
// plug-in's own coordinates and stored truncated toward zero.
class Test5 : public plugin_sdk::PluginComponent {
public:
    static constexpr double kDesignWidth = 900;
    static constexpr double kDesignHeight = 800;
    static constexpr std::int64_t kReplayIntervalMs = 17;
    static constexpr double kArcRadius = 10;

    // x1, y1 (vertex), x2, y2 (end of the first arm), x3, y3 (end of the second arm).
    using Record = plugin_sdk::BlobRecord<6>;

    enum class Step { WaitingForVertex, WaitingForRelease, WaitingForFirstArm, Measuring, Done };

    Test5();
    ~Test5() override;

    // A count and the records since the last call (the count 0 when there are none).
    std::optional<platform::Bytes> getData() override;
    // Queues every group of the blob for replay; a malformed blob raises platform::Error.
    void update(const platform::Bytes& blob) override;

    Step step() const { return step_; }
    const platform::TextField& lbl() const { return *lbl_; }
    const platform::Shape& lineLayer() const { return *lineLayer_; }
    const platform::Shape& lineLayer2() const { return *lineLayer2_; }
    // The arc drawn last on lineLayer2, as the polyline it was drawn with.
    const std::vector<platform::Point>& arc() const { return arc_; }
    std::size_t queuedRecords() const { return replay_.queue().size(); }
    bool replaying() const { return replay_.replaying(); }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    using PointerHandler = void (Test5::*)(platform::Point local);

    void buildDisplay();
    void listenOnStage();
    void stopListening();
    void listen(platform::NotificationSource& shown, const char* type, PointerHandler handler);

    void onPress(platform::Point local);
    void onRelease(platform::Point local);
    void onMove(platform::Point local);

    // Steps of the update shared by the user's moves and replay: the second arm drawn to
    // drawnEnd, the arc, the label's text and place.
    void showAngle(const Record& record, platform::Point drawnEnd);
    void replayRecord(const Record& record);

    std::shared_ptr<platform::TextField> lbl_;
    std::shared_ptr<platform::Shape> lineLayer_;
    std::shared_ptr<platform::Shape> lineLayer2_;
    std::vector<platform::Point> arc_;

    Step step_ = Step::WaitingForVertex;
    std::int32_t starPosX_ = 0, starPosY_ = 0;
    std::int32_t firstPosX_ = 0, firstPosY_ = 0;
    std::int32_t secPosX_ = 0, secPosY_ = 0;

    plugin_sdk::RecordReplay<6> replay_;

    // The stage listened to, with our registrations on it.
    std::weak_ptr<platform::NotificationSource> listenedStage_;
    std::vector<platform::Subscription> stageListeners_;
};

}  // namespace plugins::protractor
