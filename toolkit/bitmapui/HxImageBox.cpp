/*
 * Loads a picture from a URL, scales it into a buffer sized by the box and shows it between a
 * background and a counter. setLogo() hands the URL to the loader; the answer goes through
 * onPicture(), which sets the padding, then setLogoData(), which fills bitmapData_, and draw(),
 * which builds or reuses the view and stacks the counter above it. An HxMirrorBox passed to
 * addChild() becomes bgBox_, whose filters also serve as the selected state. The box must be owned
 * by a shared pointer before setLogo() is called. unsetup() gives up the click handler, buffer,
 * background and counter.
 */
#include "toolkit/bitmapui/HxImageBox.h"

#include <functional>

#include "platform/core/Log.h"
#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Shape.h"
#include "platform/gfx/GlowFilter.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/AttributeText.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui {

using platform::Value;

namespace {

constexpr int kCounterSide = 20;
constexpr std::int32_t kCounterColour = 0xD4CC75;

// The selection highlight, the same for every image box.
const platform::GlowFilter& heightLightFilter() {
    static const platform::GlowFilter filter{0x9DC2A1, 1, 4, 5, 3, 3, false, false};
    return filter;
}

}  // namespace

HxImageBox::HxImageBox(Callback callback, std::uint32_t w, std::uint32_t h, bool isAlpha)
    : callback_(std::move(callback)), isAlpha_(isAlpha), bgShape_(std::make_shared<platform::Shape>()) {
    bgShape_->setName("_bgShape");
    drawPlaceholder(0, 0);
    width_ = w;
    height_ = h;
    setMouseChildren(false);
}

HxImageBox::~HxImageBox() = default;

const ComponentSchema& HxImageBox::classSchema() {
    using B = HxImageBox;
    const auto optional = ExportForm{.optional = true};
    // A value of the background box; null, so that the exports leave it out, without one.
    const auto ofBackground = [](auto value) {
        // std::invoke lets one helper take both a lambda on the background and pointers to its
        // getters, such as cutX.
        return [value](const B& b) {
            const auto bg = b.backgroundChild();
            return bg ? Value(std::invoke(value, *bg)) : Value();
        };
    };
    static const auto schema =
        ComponentSchemaOf<HxImageBox>("HxImageBox", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxImageBox>(); })
            .property("logo", [](const HxImageBox& b) { return b.url_; },
                      [](HxImageBox& b, const Value& v) { b.setLogo(v.toString()); })
            .property("url", [](const HxImageBox& b) { return b.url_; },
                      [](HxImageBox& b, const Value& v) { b.setUrl(v.toString()); })
            .property("num", [](const HxImageBox& b) { return b.itemNum_; },
                      [](HxImageBox& b, const Value& v) { b.setNum(static_cast<std::uint32_t>(v.toNumber())); })
            .property("showNum", [](const HxImageBox& b) { return b.showNum_; },
                      [](HxImageBox& b, const Value& v) { b.setShowNum(v.toBool()); })
            .property("selected", [](const HxImageBox& b) { return b.selected(); },
                      [](HxImageBox& b, const Value& v) { b.setSelected(v.toBool()); })
            .property("id", [](const HxImageBox& b) { return b.id_; },
                      [](HxImageBox& b, const Value& v) { b.setId(static_cast<std::int32_t>(v.toNumber())); })
            .getter("hasLogoData", [](const HxImageBox& b) { return b.hasLogoData_; })
            .method("hasSkin", [](HxImageBox& b, const platform::ValueList&) { return b.hasSkin(); })
            .method("disposeLogoData", [](HxImageBox& b, const platform::ValueList&) { b.disposeLogoData(); })
            .editorProperty("$showNum", [](const HxImageBox& b) { return b.showNum_; }, nullptr)
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding); the background's attributes only when it has one
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .emptyPair()
            .size(1)
            .attribute("shownum", AttributeKind::Int32, &B::showNum_, 4,
                       [](B& b, const Value& v) { b.setShowNum(v.toNumber() == 1); })
            .attributes(2,
                        {{"bg", AttributeKind::Text, ofBackground([](const HxMirrorBox& m) { return m.data.toString(); }),
                          optional},
                         {"cutx", AttributeKind::Uint32, ofBackground(&HxMirrorBox::cutX), optional},
                         {"cuty", AttributeKind::Uint32, ofBackground(&HxMirrorBox::cutY), optional}},
                        [](B& b, const platform::ValueList& v, const LayoutContext& c) {
                            const std::string bg = v[0].toString();
                            if (bg.empty()) return;
                            auto box = std::make_shared<HxMirrorBox>();
                            box->setSize(b.width_, b.height_);
                            // The path is kept without the project prefix, since the bg attribute
                            // is exported from data; only init() gets the full path.
                            box->data = bg;
                            box->init(c.projPath + bg, AttributeText::uint32(v[1]), AttributeText::uint32(v[2]), c.nameString);
                            b.addChild(box);
                        })
            .step(3, [](B& b, const LayoutContext& c) {
                if (c.forEditor()) b.setEditorMode();
            });
    return schema;
}

// --- loading

void HxImageBox::setLogo(const std::string& url) {
    if (url.empty()) {
        removeView();
        return;
    }
    // demourl_ keeps the URL for the trace in setLogoData(), even after setUrl("") has emptied
    // url_ to drop the load.
    url_ = demourl_ = url;
    // The load may outlast the box. A weak pointer neither keeps the box alive nor dangles; if the
    // box is gone, the picture is ignored.
    const std::weak_ptr<platform::Object> weakSelf = weak_from_this();
    const Value arrived([weakSelf](const platform::ValueList& args) {
        const auto self = std::static_pointer_cast<HxImageBox>(weakSelf.lock());
        if (!self) return;
        std::shared_ptr<platform::PixelBuffer> picture;
        if (!args.empty())
            if (const auto view = args[0].as<platform::Bitmap>()) picture = view->bitmapData();
        self->onPicture(std::move(picture));
    });
    net::StepLoader::me().addLoad(url, arrived, false, net::StepLoader::TYPE_BITMAP);
}

void HxImageBox::onPicture(std::shared_ptr<platform::PixelBuffer> picture) {
    if (url_.empty()) return;  // cancelled meanwhile
    if (!picture || picture->released())
        picture = std::make_shared<platform::PixelBuffer>(kFailedSide, kFailedSide, false, 0xFF000000);
    // A picture that reaches the box's size in either direction gets the whole area. A smaller one
    // is padded by half the spare width, on all four sides: 40 by 40 in a 60 by 60 box gives 10,
    // and so a new buffer of 40 by 40 with no scaling. This replaces a padding set earlier.
    if (picture->width() >= width_ || picture->height() >= height_)
        padding_ = 0;
    else
        padding_ = (static_cast<std::uint32_t>(width_) - static_cast<std::uint32_t>(picture->width())) >> 1;
    setLogoData(picture);
}

// --- drawing

void HxImageBox::setLogoData(const std::shared_ptr<platform::PixelBuffer>& picture) {
    // Signed arithmetic, so that a padding too large for the box gives a negative size to reject
    // rather than a wrapped one; 60 with a padding of 2 leaves 56.
    const int w = static_cast<int>(width_) - 2 * static_cast<int>(padding_);
    const int h = static_cast<int>(height_) - 2 * static_cast<int>(padding_);
    // A padding that leaves no room is as unusable as a box without size.
    if (width_ == 0 || height_ == 0 || (!bitmapData_ && (w < 1 || h < 1))) {
        platform::trace("[HxImageBox:非法的宽度和高度] " + demourl_);
        return;
    }
    // The buffer keeps the size it was first made with; later pictures are scaled to that, and
    // only disposeLogoData() lets a new size take effect. Clearing a reused one keeps the old
    // picture from showing through transparent parts of the new.
    if (!bitmapData_)
        bitmapData_ = std::make_shared<platform::PixelBuffer>(w, h, isAlpha_, 0);
    else
        bitmapData_->fillRect(bitmapData_->rect(), 0);
    if (!picture || picture->released()) {
        removeView();
        return;
    }
    // Each axis has its own factor, so the picture fills the buffer and its proportions may
    // change: 112 by 56 into 56 by 56 scales by 0.5 and 1.
    const double sx = double(bitmapData_->width()) / picture->width();
    const double sy = double(bitmapData_->height()) / picture->height();
    bitmapData_->draw(*picture, platform::Matrix::scaling(sx, sy), {}, true);
    draw();
    hasLogoData_ = true;
}

void HxImageBox::draw() {
    if (bgBox_) bgBox_->setSize(width_, height_);
    if (bitmapData_) {
        if (!b_) {
            b_ = std::make_shared<platform::Bitmap>(bitmapData_, platform::PixelSnapping::Auto, true);
            b_->setName("_b");
        } else {
            b_->setBitmapData(bitmapData_);
            // A background added after the picture lies above it; swapping the two puts it back
            // below.
            if (bgBox_ && b_->parent() == this && bgBox_->parent() == this && getChildIndex(*bgBox_) > getChildIndex(*b_))
                swapChildren(*bgBox_, *b_);
        }
        b_->setX(padding_);
        b_->setY(padding_);
        HxComponent::addChild(b_);  // on top
        if (showNum_) buildCounter();
        // Registered once, at the first draw that has a picture; until then clicks are not
        // reported to callback_.
        if (callback_ && clickListener_ == 0)
            clickListener_ = addEventListener(platform::PointerEvent::CLICK, [this](platform::Event&) {
                if (callback_) callback_(*this);
            });
    }
    HxComponent::draw();
}

void HxImageBox::removeView() {
    if (b_ && b_->parent() == this) removeChild(*b_);
}

void HxImageBox::disposeLogoData() {
    // The view still refers to the buffer released here; setLogoData() makes another from the
    // box's size and padding at that time.
    if (bitmapData_) bitmapData_->release();
    bitmapData_.reset();
}

// --- counter

void HxImageBox::setShowNum(bool on) {
    showNum_ = on;
    if (on) {
        if (!numShower_) buildCounter();
        return;
    }
    if (numShower_ && numShower_->parent() == this) removeChild(*numShower_);
    numShower_.reset();
}

void HxImageBox::buildCounter() {
    if (!numShower_) {
        // Glow colour 0 is a black outline that keeps the digits readable over any picture.
        numShower_ = std::make_shared<HxText>("0", kCounterColour);
        numShower_->setName("numShower");
        numShower_->setFontBorder(0);
        numShower_->setAlign(HxText::RIGHT);
        numShower_->setSize(kCounterSide, kCounterSide);
    }
    // Runs again at each draw of a picture while showNum_ is on, so the counter follows the box's
    // size: a width of 60 puts it at x = 40.
    numShower_->setX(width_ - kCounterSide);
    numShower_->setY(height_ - kCounterSide);
    HxComponent::addChild(numShower_);
}

void HxImageBox::setNum(std::uint32_t n) {
    itemNum_ = n;
    if (numShower_) numShower_->setText(std::to_string(n));
}

// --- background and selection

bool HxImageBox::selected() const { return bgBox_ && !bgBox_->filters().empty(); }

// There is no separate flag: the filter on the background is the selection. Without a background
// the call does nothing and selected() stays false.
void HxImageBox::setSelected(bool on) {
    if (!bgBox_) return;
    bgBox_->setFilters(on ? std::vector<platform::GlowFilter>{heightLightFilter()} : std::vector<platform::GlowFilter>{});
}

std::shared_ptr<platform::DisplayObject> HxImageBox::addChild(std::shared_ptr<platform::DisplayObject> child) {
    if (auto box = std::dynamic_pointer_cast<HxMirrorBox>(child)) {
        // The former background is detached and released before its place is taken; adding the
        // current one again only resizes it and passes it on.
        if (bgBox_ && bgBox_ != box) {
            if (bgBox_->parent() == this) removeChild(*bgBox_);
            bgBox_->unsetup();
        }
        box->setSize(width_, height_);
        bgBox_ = std::move(box);
    }
    return HxComponent::addChild(std::move(child));
}

void HxImageBox::setSize(std::uint32_t w, std::uint32_t h) {
    HxComponent::setSize(w, h);
    if (bgBox_ && bgBox_->parent() == this) bgBox_->setSize(w, h);
    if (bgShape_) drawPlaceholder(w, h);
    width_ = w;
    height_ = h;
}

void HxImageBox::drawPlaceholder(double w, double h) {
    platform::Graphics& g = bgShape_->graphics();
    g.clear();
    g.beginFill(0xFF0000);
    g.drawRect(0, 0, w, h);
    g.endFill();
}

void HxImageBox::setEditorMode() {
    if (!bgShape_) bgShape_ = std::make_shared<platform::Shape>();
    drawPlaceholder(width_, height_);
    // Index 0 puts the placeholder below the picture, background and counter.
    HxComponent::addChildAt(bgShape_, 0);
    bgShapeFlg_ = 1;
}

void HxImageBox::clearVirtualBackground() {
    if (bgShape_ && bgShape_->parent() == this) removeChild(*bgShape_);
    bgShape_.reset();
    bgShapeFlg_ = 0;
}

// --- copies, export, release

std::shared_ptr<HxMirrorBox> HxImageBox::backgroundChild() const {
    // Searches the children rather than using bgBox_, so the exported attributes describe a
    // background that is really in the box.
    for (int i = 0; i < numChildren(); ++i)
        if (auto box = std::dynamic_pointer_cast<HxMirrorBox>(getChildAt(i))) return box;
    return nullptr;
}

std::shared_ptr<HxComponent> HxImageBox::clone() const {
    // The copy is made without the callback, so it does not report clicks to this box's handler.
    // setSize() runs after setup(), so the copy ends with this box's size.
    auto copy = std::make_shared<HxImageBox>(nullptr, width_, height_, isAlpha_);
    copy->data = data;
    if (resource_) copy->setup(*resource_);
    copy->setSize(width_, height_);
    return copy;
}

void HxImageBox::unsetup() {
    HxComponent::unsetup();
    // The listener id, callback, buffer and background are cleared as they are given up, so a
    // second call finds nothing left to release.
    if (clickListener_ != 0) removeEventListener(clickListener_);
    clickListener_ = 0;
    callback_ = nullptr;
    disposeLogoData();
    removeView();
    if (bgBox_) {
        bgBox_->unsetup();
        if (bgBox_->parent() == this) removeChild(*bgBox_);
        bgBox_.reset();
    }
    setShowNum(false);
}

}  // namespace halvern::bitmapui
