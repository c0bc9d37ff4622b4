/*
 * Draws a skin image into a component's graphics and can make it act as a button that answers the
 * pointer with changes of alpha. A skin lookup started by init() ends in onSkin(), which passes
 * the pixels to setBitmapData(); that settles size against scale and calls draw(). Button mode
 * adds listeners that move the alpha between a default, a hover and a clicked value. The bitmap
 * clicked last in the global set is kept in the shared component services, so a click on one
 * bitmap can restore another.
 */
#include "toolkit/bitmapui/HxBitmap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/display/PointerEvent.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/NumberText.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/ComponentServices.h"
#include "toolkit/bitmapui/HoverTip.h"
#include "toolkit/bitmapui/SkinLookup.h"
#include "toolkit/bitmapui/ToolkitContext.h"

namespace halvern::bitmapui {

using platform::PointerEvent;
using platform::Value;

namespace {

// Returned by reference so that callers can replace or reset the shared entry; being weak, it does
// not keep the bitmap alive.
std::weak_ptr<HxBitmap>& clicked() { return ToolkitContext::current().components().globalClicker; }

}  // namespace

HxBitmap::HxBitmap() = default;
HxBitmap::~HxBitmap() = default;

// The step numbers, not the order of the table, decide when an attribute is applied: src is 1,
// zoom 2 and buttonMode 3, while script is 4 and the two alphas are 7 and 8. Moving a number can
// therefore change what a setter finds already set.
const ComponentSchema& HxBitmap::classSchema() {
    using B = HxBitmap;
    static const auto schema =
        ComponentSchemaOf<HxBitmap>("HxBitmap", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxBitmap>(); })
            .property("src", [](const HxBitmap& b) { return b.src_; },
                      [](HxBitmap& b, const Value& v) { b.setSrc(v.toString()); })
            .property("zoom", [](const HxBitmap& b) { return b.zoomX_; },
                      [](HxBitmap& b, const Value& v) { b.setZoom(v.toNumber()); })
            .property("beButton", [](const HxBitmap& b) { return b.buttonMode_; },
                      [](HxBitmap& b, const Value& v) { b.setBeButton(v.toBool()); })
            .property("tip", [](const HxBitmap& b) { return b.tip_; },
                      [](HxBitmap& b, const Value& v) { b.setTip(v.toString()); })
            .getter("script", [](const HxBitmap& b) { return b.script_; })
            .getter("defaultAlpha", [](const HxBitmap& b) { return b.defaultAlpha_; })
            .getter("clickAlpha", [](const HxBitmap& b) { return b.clickAlpha_; })
            .getter("globalClick", [](const HxBitmap& b) { return b.globalClick_; })
            .method("init", [](HxBitmap& b, const platform::ValueList& a) {
                b.init(a.empty() ? "" : a[0].toString(), a.size() > 1 ? a[1].toString() : "");
            })
            .method("initResName", [](HxBitmap& b, const platform::ValueList& a) {
                b.initResName(a.empty() ? "" : a[0].toString(), a.size() > 1 ? a[1].toString() : "");
            })
            .method("setZoomMode", [](HxBitmap& b, const platform::ValueList& a) {
                b.setZoomMode(a.empty() ? 0 : platform::NumberText::toUint32(a[0].toNumber()));
            })
            .editorField("$src", &HxBitmap::src_)
            .editorField("$nameString", &HxBitmap::nameString_)
            .editorField("$zoomMode", &HxBitmap::zoomMode_)
            .editorField("$zoomX", &HxBitmap::zoomX_)
            .editorField("$zoomY", &HxBitmap::zoomY_)
            .editorField("$scrpit_String", &HxBitmap::script_)
            .editorProperty("$zoom", [](const HxBitmap& b) { return b.zoomX_; }, nullptr)
            .editorProperty("$defaultAlpha", [](const HxBitmap& b) { return b.defaultAlpha_; },
                            [](HxBitmap& b, const Value& v) { b.setDefaultAlpha(v.toNumber()); })
            .editorProperty("$clickAlpha", [](const HxBitmap& b) { return b.clickAlpha_; },
                            [](HxBitmap& b, const Value& v) { b.clickAlpha_ = v.toNumber(); })
            .editorProperty("$globalClick", [](const HxBitmap& b) { return b.globalClick_; },
                            [](HxBitmap& b, const Value& v) { b.globalClick_ = v.toBool(); })
            // the element: its attributes in the order of the layout export, read at the steps numbered
            .attribute("src", AttributeKind::Text, &B::src_, 1,
                       [](B& b, const Value& v, const LayoutContext& c) { b.init(v.toString(), c.nameString); })
            .recordKey("skinId", AttributeKind::Text, &B::src_)
            .attribute("alpha", AttributeKind::Opacity, &B::defaultAlpha_, 7, &B::setDefaultAlpha)
            .attribute("click_alpha", AttributeKind::Opacity, &B::clickAlpha_, 8, &B::clickAlpha_)
            .attribute("global_click", AttributeKind::Flag, &B::globalClick_, 6, &B::globalClick_)
            .size(5)
            .attribute("zoom", AttributeKind::Number, &B::zoomX_, 2, &B::setZoom)
            .attribute("buttonMode", AttributeKind::Flag, &B::buttonMode_, 3, &B::setBeButton)
            .attribute("script", AttributeKind::Text, &B::script_, 4, &B::script_)
            .step(9, [](B& b, const LayoutContext&) {
                // The buttonMode attribute is applied at step 3, before the script and the click
                // alpha are known, so setBeButton() could not yet decide on a click listener. Here
                // both are final; a script or a differing click alpha also turns button mode on
                // when the attribute did not ask for it.
                if (!b.script_.empty() || b.clickAlpha_ != b.defaultAlpha_) b.setBeButton(true);
            });
    return schema;
}

// --- the image

void HxBitmap::init(const std::string& res, const std::string& nameString) {
    nameString_ = nameString;
    src_ = SkinLookup::relativePath(res);  // recorded before an atlas hit completes
    SkinLookup::find(*this, res, nameString, {.pooled = false}, &HxBitmap::onSkin);
}

// Only records the path and the name: no lookup starts and nothing is redrawn. Backslashes become
// slashes, so "a\b.png" is kept as "a/b.png".
void HxBitmap::initResName(const std::string& res, const std::string& nameString) {
    src_ = res;
    std::replace(src_.begin(), src_.end(), '\\', '/');
    nameString_ = nameString;
}

void HxBitmap::onSkin(const SkinLookup::Skin& skin) {
    std::shared_ptr<platform::PixelBuffer> image = skin.pixels;
    if (!image || image->released()) {
        platform::trace("[HxBitmapUI] 准备加载的素材没有成功加载到。");
        // A failed load keeps the image already shown and sends no "complete". Without an earlier
        // image, a transparent 1 x 1 buffer takes its place, so the steps below still run and
        // listeners still get "complete".
        if (bitmapdata_) return;
        image = std::make_shared<platform::PixelBuffer>(1, 1, true, 0);
    }
    setBitmapData(std::move(image));
    dispatch("complete");
}

void HxBitmap::setBitmapData(std::shared_ptr<platform::PixelBuffer> image) {
    if (!image || image->released()) {
        graphics().clear();
        bitmapdata_.reset();
        return;
    }
    // A width of 0 means that no size is set yet, and the image gives its own. Otherwise the box
    // stays and the zoom is derived from it: a 100 x 100 image in a 200 x 300 box gets zoom 2
    // across and 3 down. A later image is likewise fitted to the size the first one left.
    if (width_ == 0) {
        width_ = image->width();
        height_ = image->height();
    } else {
        zoomX_ = width_ / image->width();
        zoomY_ = height_ / image->height();
        // Under ZOOM_NO, draw() would overwrite the box with the image's size, so a component that
        // has a size switches to ZOOM_AUTO.
        if (zoomMode_ == ZOOM_NO) zoomMode_ = ZOOM_AUTO;
    }
    bitmapdata_ = std::move(image);
    draw();
}

// Sets both axes alike. The value takes effect in draw() only under ZOOM_AUTO, and setBitmapData()
// replaces it when the component already has a width.
void HxBitmap::setZoom(double value) {
    if (zoomX_ == value && zoomY_ == value) return;
    zoomX_ = zoomY_ = value;
    invalidate();
}

void HxBitmap::draw() {
    // Returning before clear() leaves the earlier drawing in place when there are no usable
    // pixels.
    if (!bitmapdata_ || bitmapdata_->released()) return;
    platform::Graphics& g = graphics();
    g.clear();
    const double iw = bitmapdata_->width(), ih = bitmapdata_->height();
    // ZOOM_NO makes the size follow the image, ZOOM_AUTO scales the pixels by the zoom inside the
    // present box, and any other mode crops to the box.
    if (zoomMode_ == ZOOM_NO) {
        width_ = iw;
        height_ = ih;
        g.beginBitmapFill(bitmapdata_, {}, false, false);
        g.drawRect(0, 0, iw, ih);
        g.endFill();
    } else if (zoomMode_ == ZOOM_AUTO) {
        g.beginBitmapFill(bitmapdata_, platform::Matrix::scaling(zoomX_, zoomY_), false, true);
        g.drawRect(0, 0, width_, height_);
        g.endFill();
    } else {
        drawCropped(*bitmapdata_);
    }
    dispatch("change");
}

// Cover fit: scaled uniformly until both sides cover the box, then one fifth of the
// overflow is cut from the top (or left) and the rest from the bottom (or right). The
// offset is rounded to the nearest pixel.
void HxBitmap::drawCropped(const platform::PixelBuffer& image) {
    const double iw = image.width(), ih = image.height();
    const double kx = width_ / iw, ky = height_ / ih;
    // The larger factor wins, so the other side overflows. A 200 x 100 image in a 100 x 100 box
    // has kx 0.5 and ky 1, so k is 1 and the width overflows by 100; the offset is 20, which cuts
    // 20 pixels on the left and 80 on the right.
    const bool widthBound = kx >= ky;
    const double k = widthBound ? kx : ky;
    // A hair of tolerance so that k x side, meant to equal the box, is not cut one short.
    const int sw = static_cast<int>(iw * k + 1e-9), sh = static_cast<int>(ih * k + 1e-9);
    const int bw = static_cast<int>(width_), bh = static_cast<int>(height_);
    // A buffer needs at least one pixel each way. draw() has already cleared the graphics, so the
    // component stays blank and keeps its size.
    if (sw < 1 || sh < 1 || bw < 1 || bh < 1) return;  // nothing to cover
    platform::PixelBuffer scaled(sw, sh, true, 0);
    scaled.draw(image, platform::Matrix::scaling(k, k), {}, true);
    const double overflow = widthBound ? std::abs(k * ih - height_) : std::abs(k * iw - width_);
    const double off = std::round(overflow * 0.2);
    auto crop = std::make_shared<platform::PixelBuffer>(bw, bh, true, 0);
    const platform::Rect region = widthBound ? platform::Rect{0, off, double(bw), double(bh)}
                                             : platform::Rect{off, 0, double(bw), double(bh)};
    crop->copyPixels(scaled, region, {0, 0});
    platform::Graphics& g = graphics();
    g.beginBitmapFill(crop, {}, false, false);
    g.drawRect(0, 0, bw, bh);
    g.endFill();
    // The size drops its fraction to match the whole pixels of the cropped buffer: a width of
    // 100.6 becomes 100.
    width_ = bw;
    height_ = bh;
}

// --- button mode

void HxBitmap::setBeButton(bool on) {
    buttonMode_ = on;
    setButtonMode(on);  // the hand cursor
    if (!on) {
        removeHover();
        return;
    }
    // An id of 0 means not registered. The checks keep a repeated call, as when layout steps 3 and
    // 9 both turn the mode on, from adding a listener twice.
    if (overListener_ == 0)
        overListener_ = addEventListener(PointerEvent::MOUSE_OVER, [this](platform::Event&) { onOver(); });
    if (outListener_ == 0)
        outListener_ = addEventListener(PointerEvent::MOUSE_OUT, [this](platform::Event&) { onOut(); });
    // A click listener is added only if a click has something to do, and this is tested only here;
    // after a script or click alpha is set, setBeButton(true) must run again for it to count.
    if (clickListener_ == 0 && (!script_.empty() || clickAlpha_ != defaultAlpha_))
        clickListener_ = addEventListener(PointerEvent::CLICK, [this](platform::Event&) { onClick(); });
}

void HxBitmap::removeHover() {
    if (overListener_ != 0) removeEventListener(overListener_);
    if (outListener_ != 0) removeEventListener(outListener_);
    // Back to 0, so that a later setBeButton(true) registers both again.
    overListener_ = outListener_ = 0;
}

void HxBitmap::onOver() {
    // Passes the field itself, because a malformed tip is cleared in place.
    HoverTip::show(tip_);
    // An alpha equal to clickAlpha_ marks the clicked state, which hovering must not disturb. With
    // a default of 1 and a click alpha of 0.5, hovering gives 0.8, but a clicked bitmap stays at
    // 0.5.
    if (alpha() != clickAlpha_) setAlpha(defaultAlpha_ * 0.8);
}

void HxBitmap::onOut() {
    HoverTip::close();
    if (alpha() != clickAlpha_) setAlpha(defaultAlpha_);
}

void HxBitmap::onClick() {
    // The script runs whether or not the alphas differ, but needs a command caller.
    if (!script_.empty() && cmdCaller()) runScript(script_);
    if (clickAlpha_ == defaultAlpha_) return;
    // The previous bitmap is restored before this one takes its click alpha, because both may be
    // the same object: in the reverse order, a second click on it would undo its own clicked look.
    if (globalClick_)
        if (const auto last = clicked().lock()) last->setAlpha(last->defaultAlpha_);
    setAlpha(clickAlpha_);
    if (globalClick_) clicked() = std::static_pointer_cast<HxBitmap>(shared_from_this());
}

// Applies the alpha at once as well, so a bitmap in its clicked state loses that look.
void HxBitmap::setDefaultAlpha(double a) {
    defaultAlpha_ = a;
    setAlpha(a);
}

// Null before the first global click, and again once that bitmap is destroyed or has gone through
// unsetup().
std::shared_ptr<HxBitmap> HxBitmap::globalClicker() { return clicked().lock(); }

// --- copies, export, release

std::shared_ptr<HxComponent> HxBitmap::clone() const {
    // The copy gets only the path and the name, and runs its own skin lookup; zoom, alphas, script
    // and tip are not carried over.
    auto copy = std::make_shared<HxBitmap>();
    copy->init(src_, nameString_);
    return copy;
}

void HxBitmap::unsetup() {
    removeHover();
    // Gives up the shared entry only if this bitmap holds it, so releasing one bitmap does not
    // forget another's click.
    if (clicked().lock().get() == this) clicked().reset();
    HxComponent::unsetup();
}

}  // namespace halvern::bitmapui
