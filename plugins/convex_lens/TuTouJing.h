#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/display/StageDrag.h"
#include "plugin_sdk/PluginComponent.h"
#include "plugin_sdk/RecordReplay.h"
#include "plugins/convex_lens/LensImage.h"

namespace halvern::bitmapui {
class HxBitmap;
}
namespace platform {
class Shape;
}

namespace plugins::convex_lens {

// The convex-lens bench: the user drags the candle along the rail, and the lens's image
// of it is shown where and as large as a thin lens forms it: inverted and opaque when real,
// upright, mirrored and half transparent when virtual. Every candle position is recorded;
// the other copies replay the candle's movement one position every 17 ms.
class TuTouJing : public plugin_sdk::PluginComponent {
public:
    static constexpr std::uint32_t _realWidth = 900;
    static constexpr std::uint32_t _realHeight = 800;
    static constexpr std::int64_t kReplayIntervalMs = 17;

    TuTouJing();
    ~TuTouJing() override;

    int sdkVersion() const override { return 1; }
    double width() const override { return _realWidth; }
    double height() const override { return _realHeight; }

    // The candle's x values since the last call, no count (an empty buffer when none).
    std::optional<platform::Bytes> getData() override;
    // Queues every x of the blob; a blob that ends inside a value raises platform::Error.
    void update(const platform::Bytes& blob) override;

    // Puts the candle at x and shows its image (what a drag and a replayed record do).
    void showCandleAt(std::int32_t x);

    const std::shared_ptr<halvern::bitmapui::HxBitmap>& LaZhu() const { return laZhu_; }
    const std::shared_ptr<halvern::bitmapui::HxBitmap>& HuaGui() const { return huaGui_; }
    const std::shared_ptr<halvern::bitmapui::HxBitmap>& TuTouJingPicture() const { return tuTouJing_; }
    const std::shared_ptr<halvern::bitmapui::HxBitmap>& LaZhuImage() const { return laZhuImage_; }
    const LensImage& last() const { return last_; }
    std::int32_t f() const { return f_; }
    std::size_t queuedRecords() const { return replay_.queue().size(); }
    bool replaying() const { return replay_.replaying(); }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    void buildDisplay();
    void addLabel(const char* text, double x, double y);
    void onCandlePress();
    void onCandleMove();
    void onCandleRelease();

    std::shared_ptr<halvern::bitmapui::HxBitmap> laZhu_;       // LaZhu: the candle
    std::shared_ptr<halvern::bitmapui::HxBitmap> huaGui_;      // HuaGui: the rail
    std::shared_ptr<halvern::bitmapui::HxBitmap> tuTouJing_;   // _TuTouJing: the lens
    std::shared_ptr<halvern::bitmapui::HxBitmap> laZhuImage_;  // _LaZhu: the candle's image
    std::shared_ptr<platform::Shape> axis_;
    std::int32_t f_ = LensImage::kFocalLength;
    LensImage last_{};
    bool dragListening_ = false;
    std::int32_t recordedX_ = 170;
    plugin_sdk::RecordReplay<1> replay_;
    // The drag's moves and release, heard on the whole stage so that a drag that leaves
    // the candle still moves it and ends where the button is released. Declared last: it
    // stops listening before the candle goes.
    platform::StageDrag candleDrag_;
};

}  // namespace plugins::convex_lens
