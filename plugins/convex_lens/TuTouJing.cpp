/*
 * Lets the user drag a candle along a rail, shows the image a lens forms of it, and shares the
 * candle's positions with other copies. A drag or a later move over the candle leads to
 * onCandleMove, which shows the image and records the position; getData then drains what was
 * recorded. In the other direction, update hands a received blob to the replay, whose callback
 * calls showCandleAt for each position. That path skips the recording, so replayed movement is not
 * sent out again. Both paths share the candle, its image and the last computed LensImage.
 */
#include "plugins/convex_lens/TuTouJing.h"

#include "platform/core/MemberTable.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/gfx/Rect.h"
#include "plugin_sdk/Int32.h"
#include "plugins/convex_lens/LensPictures.h"
#include "toolkit/bitmapui/HxBitmap.h"

namespace plugins::convex_lens {
namespace {

using halvern::bitmapui::HxBitmap;

std::shared_ptr<HxBitmap> picture(const char* name, std::shared_ptr<platform::PixelBuffer> image, double x,
                                  double y, bool smoothed = false) {
    auto bitmap = std::make_shared<HxBitmap>();
    bitmap->setName(name);
    if (smoothed) {  // drawn at its own size, sampled smoothly however far it is scaled
        bitmap->setZoomMode(HxBitmap::ZOOM_AUTO);
        bitmap->setZoom(1);
    }
    bitmap->setBitmapData(std::move(image));
    bitmap->setX(x);
    bitmap->setY(y);
    return bitmap;
}

}  // namespace

// The callbacks given to the replay and the drag use laZhu_ and laZhuImage_, so buildDisplay must
// have created both before either callback runs.
TuTouJing::TuTouJing()
    : replay_(plugin_sdk::BlobLayout::RecordsOnly, kReplayIntervalMs,
              [this](const plugin_sdk::BlobRecord<1>& record) { showCandleAt(record[0]); }),
      candleDrag_([this] { onCandleMove(); }, [this] { onCandleRelease(); }) {
    buildDisplay();
}

TuTouJing::~TuTouJing() = default;

// Built at construction rather than on the stage, so that a copy can replay blobs before
// the host has shown it.
void TuTouJing::buildDisplay() {
    // The white ground covers the full 900 by 800 that width() and height() report.
    graphics().beginFill(0xFFFFFF);
    graphics().drawRect(0, 0, _realWidth, _realHeight);
    graphics().endFill();

    addLabel("2f", 175, 346);
    addLabel("f", 529, 346);
    addLabel("f", 292, 346);
    addLabel("2f", 647, 346);

    laZhu_ = picture("LaZhu", LensPictures::candle(), 170, 233);
    // At twice its 41 pixels the candle is 82 high, so from y 233 it reaches down to 315, where
    // the rail begins.
    laZhu_->setScaleY(2);
    laZhu_->setButtonMode(true);
    huaGui_ = picture("HuaGui", LensPictures::rail(), 30, 315);
    tuTouJing_ = picture("_TuTouJing", LensPictures::lens(), LensImage::kLensX, 205);
    // The image is magnified up to a hundred times: unsmoothed, its pixels would show as blocks.
    laZhuImage_ = picture("_LaZhu", LensPictures::candleImage(), 638, 277, true);
    // The negative scale turns the picture upside down. This starting look holds until the first
    // showCandleAt, which replaces the position, both scales and the alpha.
    laZhuImage_->setScaleY(-2);
    addChild(laZhu_);
    addChild(huaGui_);
    addChild(tuTouJing_);
    addChild(laZhuImage_);

    axis_ = std::make_shared<platform::Shape>();
    axis_->setName("axis");
    axis_->graphics().lineStyle(1, 0x000000, 1);
    // The line has the rail's extent: it starts at the same x of 30 and is 800 long.
    axis_->graphics().moveTo(30, 255);
    axis_->graphics().lineTo(830, 255);
    addChild(axis_);

    laZhu_->addEventListener(platform::PointerEvent::MOUSE_DOWN, [this](platform::Event&) { onCandlePress(); });
}

void TuTouJing::addLabel(const char* text, double x, double y) {
    auto label = std::make_shared<platform::TextField>();
    platform::TextFormat format;
    format.size = 25;
    format.color = 0x000000;
    label->setDefaultTextFormat(format);
    label->setText(text);
    label->setFit(platform::TextFit::Left);
    label->setMouseEnabled(false);
    label->setX(x);
    label->setY(y);
    addChild(label);
}

void TuTouJing::onCandlePress() {
    // The rail's 350 pixels, at the candle's height.
    const platform::Rect bounds{30, 233, 350, 0};
    // With a height of 0 the bounds allow horizontal movement only: y stays at 233 while x runs
    // from 30 to 380.
    laZhu_->startDrag(false, &bounds);
    candleDrag_.begin(*laZhu_);
    // Without this check every press would add one more listener, and each later move would be
    // recorded several times.
    if (dragListening_) return;
    // From the first press on this stays: later moves over the candle record it again.
    dragListening_ = true;
    laZhu_->addEventListener(platform::PointerEvent::MOUSE_MOVE, [this](platform::Event&) {
        if (!candleDrag_.active()) onCandleMove();  // during a drag the stage's moves count
    });
}

// Shows the position before recording it, and showCandleAt puts the candle itself on the whole
// number. This copy therefore stands exactly where the copies that replay the record will.
void TuTouJing::onCandleMove() {
    const std::int32_t x = plugin_sdk::toInt32(laZhu_->x());
    showCandleAt(x);
    replay_.record({x});
    recordedX_ = x;
}

// A click that moves nothing adds no record: recordedX_ starts at 170, the candle's first x, and
// then follows each recorded move. Replayed positions do not change it, so a click after a replay
// can record the place the replay left.
void TuTouJing::onCandleRelease() {
    laZhu_->stopDrag();
    // The drag follows the pointer to where it is released: that place is recorded too.
    if (plugin_sdk::toInt32(laZhu_->x()) != recordedX_) onCandleMove();
}

// Nothing is recorded here, which is what lets the replay call it. last_ keeps the whole result
// because the member table and last() read it afterwards.
void TuTouJing::showCandleAt(std::int32_t x) {
    laZhu_->setX(x);
    last_ = LensImage::forCandleAt(x, f_);
    laZhuImage_->setX(last_.x);
    laZhuImage_->setY(last_.y);
    laZhuImage_->setScaleX(last_.scaleX);
    laZhuImage_->setScaleY(last_.scaleY);
    laZhuImage_->setAlpha(last_.alpha);
}

std::optional<platform::Bytes> TuTouJing::getData() { return replay_.drain(); }

void TuTouJing::update(const platform::Bytes& blob) { replay_.receive(blob); }

const platform::MemberTable& TuTouJing::classMembers() {
    using T = TuTouJing;
    // Built once at the first call and shared by all instances; being static, it outlives the
    // returned reference. LaZhu_x, TuTouJing_x, u and v come from last_, not from the pictures'
    // positions, so they change only when showCandleAt runs.
    static const auto table = platform::MemberTableOf<T>("TuTouJing", &PluginComponent::classMembers())
                                  .getter("LaZhu", [](const T& t) { return t.laZhu_; })
                                  .getter("HuaGui", [](const T& t) { return t.huaGui_; })
                                  .getter("_TuTouJing", [](const T& t) { return t.tuTouJing_; })
                                  .getter("_LaZhu", [](const T& t) { return t.laZhuImage_; })
                                  .getter("f", [](const T& t) { return t.f_; })
                                  .getter("LaZhu_x", [](const T& t) { return t.last_.candleCentre; })
                                  .getter("TuTouJing_x", [](const T& t) { return t.last_.lensCentre; })
                                  .getter("u", [](const T& t) { return t.last_.u; })
                                  .getter("v", [](const T& t) { return t.last_.v; })
                                  .getter("_realWidth", [](const T&) { return _realWidth; })
                                  .getter("_realHeight", [](const T&) { return _realHeight; });
    return table;
}

}  // namespace plugins::convex_lens
