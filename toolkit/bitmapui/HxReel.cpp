/*
 * Loads a JSON descriptor and then a sheet image, and plays the sheet's frames on the display's
 * frame ticks. The descriptor's text is kept until the image arrives; onSheet then hands both to
 * setupResAndJson, which reads the sizes, shows frame 0 and adds the tick listener. From there
 * onTick turns elapsed time into a frame number and showFrame copies that part of the sheet into
 * the bitmap on show. Zoom is stored at once but applied in draw.
 */
#include "toolkit/bitmapui/HxReel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/Shape.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/Json.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/SkinLookup.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui {

using platform::Value;

namespace {

constexpr int kMaxSide = 16384;

// A descriptor's size or count: a whole number from 0 to the largest picture side; anything
// else (missing, negative, not a number) is 0.
int sideOf(const Value& v) {
    const double n = v.toNumber();
    // Clamped before the cast, because converting a double outside int's range is undefined. 12.7
    // gives 12, 0.5 gives 0 and 20000 gives 16384.
    return std::isfinite(n) && n > 0 ? static_cast<int>(std::min<double>(n, kMaxSide)) : 0;
}

Value member(const platform::ValueMap& map, const char* name) {
    const auto it = map.find(name);
    return it == map.end() ? Value() : it->second;
}

}  // namespace

HxReel::HxReel() : shower_(std::make_shared<platform::Bitmap>()) {
    // The same bitmap object serves for the reel's whole life; a new frame only replaces its pixel
    // data.
    shower_->setName("_shower");
    addChild(shower_);
}

HxReel::~HxReel() = default;

const ComponentSchema& HxReel::classSchema() {
    using M = HxReel;
    static const auto schema =
        ComponentSchemaOf<HxReel>("HxReel", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxReel>(); })
            .property("src", &M::recordedSrc, [](M& m, const Value& v) { m.setSrc(v.toString()); })
            .property("zoom", &M::zoom, [](M& m, const Value& v) { m.setZoom(v.toNumber()); })
            .method("setupResAndJson",
                    [](M& m, const platform::ValueList& a) {
                        std::shared_ptr<platform::PixelBuffer> sheet;
                        if (!a.empty()) sheet = a[0].as<platform::PixelBuffer>();
                        m.setupResAndJson(sheet, a.size() > 1 ? a[1].toString() : "");
                    })
            .editorMethod("setSrc", [](M& m, const platform::ValueList& a) { m.recordSrc(a.empty() ? "" : a[0].toString()); })
            .editorMethod("setEditorMode", [](M& m, const platform::ValueList&) { m.setEditorMode(); })
            .editorProperty("$zoom", &M::zoom, nullptr)
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding)
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .attribute("src", AttributeKind::Text, &M::recordedSrc, 1,
                       [](M& m, const Value& v, const LayoutContext& c) {
                           m.recordSrc(v.toString());
                           m.setSrc(c.projPath + v.toString());
                       })
            .recordKey("skinId", AttributeKind::Text, &M::recordedSrc)
            .attribute("zoom", AttributeKind::Number, &M::zoom, 2, &M::setZoom)
            .step(3, [](M& m, const LayoutContext& c) {
                if (c.forEditor()) m.setEditorMode();
            });
    return schema;
}

// --- loading

void HxReel::setSrc(const std::string& path) {
    // Recorded without the project path, so that a saved document reads back the same.
    src_ = SkinLookup::relativePath(path);
    loadDescriptor(path);
}

void HxReel::loadDescriptor(const std::string& path) {
    // Kept because the image is requested later, from onDescriptor: the path "a/b" loads
    // "a/b.json" and then "a/b.png". The callbacks hold weak references, so a load that ends after
    // the reel is gone does nothing.
    loadingPath_ = path;
    const std::weak_ptr<platform::Object> weakSelf = weak_from_this();
    const Value arrived([weakSelf](const platform::ValueList& args) {
        if (const auto self = std::static_pointer_cast<HxReel>(weakSelf.lock()))
            self->onDescriptor(args.empty() ? Value() : args[0]);
    });
    net::StepLoader::me().addLoad(path + ".json", arrived, true, net::StepLoader::TYPE_STRING);
}

void HxReel::onDescriptor(const Value& text) {
    if (!text.isString()) {
        platform::trace("无法加载素材： " + src_ + ".json");
        return;
    }
    // Stored before the image is requested, since onSheet decides by it whether to play. If the
    // descriptor did not arrive as text, the image is not requested at all.
    json_ = text.toString();
    const std::weak_ptr<platform::Object> weakSelf = weak_from_this();
    const Value arrived([weakSelf](const platform::ValueList& args) {
        const auto self = std::static_pointer_cast<HxReel>(weakSelf.lock());
        if (!self) return;
        self->setMovie(args.empty() ? nullptr : args[0].as<platform::Bitmap>());
    });
    net::StepLoader::me().addLoad(loadingPath_ + ".png", arrived, true, net::StepLoader::TYPE_BITMAP);
}

void HxReel::setMovie(const std::shared_ptr<platform::Bitmap>& sheet) {
    if (!sheet || !sheet->bitmapData() || sheet->bitmapData()->released()) {
        platform::trace("无法加载素材： " + src_ + ".png");
        return;
    }
    onSheet(sheet->bitmapData());
}

void HxReel::onSheet(const std::shared_ptr<platform::PixelBuffer>& sheet) {
    sheet_ = sheet;
    // With no descriptor the sheet is only kept, unless a subclass allows playing without one.
    // "complete" follows in either case, even when the descriptor cannot be parsed, so it does not
    // mean that frames are playing.
    if (!json_.empty() || playsWithoutDescriptor()) setupResAndJson(sheet_, json_);
    if (handle_ && handle_->parent() == this) HxComponent::addChild(handle_);
    invalidate();
    dispatch("complete");
}

// --- playback

void HxReel::setupResAndJson(std::shared_ptr<platform::PixelBuffer> sheet, const std::string& json) {
    // Stopping first means that a second setup does not leave two tick listeners running. After
    // unreadable JSON or without a sheet the reel stays stopped and blank.
    stop();
    shower_->setBitmapData(nullptr);
    sheet_ = std::move(sheet);
    // onSheet passes json_ itself, so this can be a self-assignment, which std::string permits.
    json_ = json;
    Value descriptor;
    try {
        descriptor = platform::Json::parse(json);
    } catch (const platform::Error&) {
        platform::trace("角色素材" + src_ + "所需要的配置文件格式不正确。");
        return;
    }
    if (!descriptor.isMap() || !sheet_) return;
    const platform::ValueMap& d = descriptor.asMap();
    frameWidth_ = sideOf(member(d, "FrameWidth"));
    frameHeight_ = sideOf(member(d, "FrameHeight"));
    frames_ = sideOf(member(d, "Frame"));
    frameTime_ = member(d, "Time").toNumber();
    uvSizes_.clear();
    if (const Value uv = member(d, "uv"); uv.isList())
        for (const Value& entry : uv.asList()) {
            const platform::ValueMap none;
            // An entry that is not a map still adds a 0 x 0 size, so the entries after it keep the
            // index of their own frame.
            const platform::ValueMap& record = entry.isMap() ? entry.asMap() : none;
            uvSizes_.emplace_back(sideOf(member(record, "width")), sideOf(member(record, "height")));
        }
    frameCount_ = 0;
    showFrame(0);
    cycleStart_ = platform::getTimer();
    tickListener_ = addEventListener(platform::DisplayEvent::ENTER_FRAME, [this](platform::Event&) { onTick(); });
}

void HxReel::onTick() {
    // A frame time that is not a positive number never advances: frame 0 stays.
    if (!(frameTime_ > 0)) return;
    const std::int64_t now = platform::getTimer();
    // With a Time of 100 and 8 frames, an elapsed 250 gives 2.5 here and frame 2 below.
    const double c = double(now - cycleStart_) / frameTime_;
    if (c == frameCount_) return;
    frameCount_ = c;
    int f = static_cast<int>(std::fmod(c, frameTime_));
    // In the same example a tick at 830 gives frame 8, which is past the end: frame 0 shows and
    // the new pass counts from that moment, so lateness is not carried over. A descriptor with 0
    // frames ends up here too and stays on frame 0.
    if (f >= frames_) {
        f = 0;
        cycleStart_ = now;
        frameCount_ = 0;
    }
    showFrame(f);
}

// Frame f cut at (f x FrameWidth, 0) in its own size (uv) or the cell size; a uv list
// without an entry for the frame gives the cell size too. A frame of no size shows nothing.
void HxReel::showFrame(int frame) {
    shownFrame_ = frame;
    int w = frameWidth_, h = frameHeight_;
    if (!uvSizes_.empty() && frame < static_cast<int>(uvSizes_.size())) std::tie(w, h) = uvSizes_[frame];
    // A uv entry of size 0 does not fall back to the cell size; the frame is blank, though
    // shownFrame_ has already moved on.
    if (w < 1 || h < 1 || !sheet_) {
        shower_->setBitmapData(nullptr);
        return;
    }
    auto picture = std::make_shared<platform::PixelBuffer>(w, h, true, 0);
    // The offset uses the cell width even when uv gives another size: frame 3 with a FrameWidth of
    // 64 and a uv size of 50 x 40 is cut at x 192, 50 wide and 40 high.
    picture->copyPixels(*sheet_, {double(frame) * frameWidth_, 0, double(w), double(h)}, {0, 0});
    shower_->setBitmapData(std::move(picture));
}

// An id of 0 stands for no listener, and playing reads it the same way, so a repeated call does
// nothing. The last frame stays on show.
void HxReel::stop() {
    if (tickListener_ != 0) removeEventListener(tickListener_);
    tickListener_ = 0;
}

// --- zoom, editor handle, release

void HxReel::setZoom(double zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    invalidate();
}

void HxReel::draw() {
    setScaleX(zoom_);
    setScaleY(zoom_);
    // Sent after the scale is set, so that a listener already finds the new zoom applied.
    dispatch("change");
    HxComponent::draw();
}

void HxReel::setEditorMode() {
    if (!handle_) {
        handle_ = std::make_shared<platform::Shape>();
        handle_->setName("_handle");
        // Scales a random fraction to a 24-bit colour, so 0.5 gives 0x800000; the mask keeps the
        // result within RGB. The colour is picked once, as later calls reuse the same handle.
        const auto colour = static_cast<std::uint32_t>(platform::randomFraction() * 0x1000000) & 0xFFFFFF;
        handle_->graphics().beginFill(colour, 0.5);
        handle_->graphics().drawRect(-20, -20, 40, 40);
        handle_->graphics().endFill();
    }
    HxComponent::addChild(handle_);
}

// Released movies stop playing: nothing shows them any more.
void HxReel::unsetup() {
    stop();
    HxComponent::unsetup();
}

}  // namespace halvern::bitmapui
