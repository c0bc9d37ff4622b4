#include "toolkit/bitmapui/HxWindow.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlElement.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/ScaleBitmap.h"
#include "toolkit/util/UiData.h"

namespace halvern::bitmapui {

using platform::Value;

namespace {

// A coordinate of a grid point; 0 while the point is not known.
double corner(const std::optional<platform::Point>& p, bool xAxis) { return p ? (xAxis ? p->x : p->y) : 0; }

// Grid points all at 0 cut no border off the image: nine cells of which only the last
// holds pixels, which would draw the whole image in the bottom-right corner.
bool cutsNothing(const platform::Rect& grid) { return grid.x == 0 && grid.y == 0 && grid.width == 0 && grid.height == 0; }

// A window's background is one picture of the window's size (at least its designed size):
// a window larger than a picture can be is left out of its document, which is built
// without it, rather than failing the whole document.
bool fitsAPicture(const platform::XmlElement& element) {
    const std::uint32_t w = std::max(element.uint32Attribute("width"), element.uint32Attribute("origW"));
    const std::uint32_t h = std::max(element.uint32Attribute("height"), element.uint32Attribute("origH"));
    constexpr auto kMaxSide = static_cast<std::uint32_t>(platform::PixelBuffer::kMaxSide);
    if (w <= kMaxSide && h <= kMaxSide) return true;
    platform::trace("[HxWindow] a window of " + std::to_string(w) + " x " + std::to_string(h) +
                    " is larger than a picture can be (" + std::to_string(kMaxSide) + " a side); it is left out");
    return false;
}

}  // namespace

// The sizes are stored after setBG, so its size test does not see w and h. Both pairs then hold
// the same values, and a later setBG leaves the new bitmap at its own size until the window is
// resized.
HxWindow::HxWindow(std::shared_ptr<platform::PixelBuffer> bmd, std::optional<platform::Rect> r, std::uint32_t w,
                   std::uint32_t h) {
    setBG(bmd, r);
    origWidth_ = w;
    origHeight_ = h;
    width_ = w;
    height_ = h;
}

HxWindow::~HxWindow() = default;

const ComponentSchema& HxWindow::classSchema() {
    using W = HxWindow;
    static const auto schema =
        ComponentSchemaOf<HxWindow>("HxWindow", &HxComponent::classSchema())
            .create([](const LayoutContext& c) { return fitsAPicture(c.element) ? std::make_shared<HxWindow>() : nullptr; })
            .property("origWidth", [](const W& w) { return w.origWidth_; },
                      [](W& w, const Value& v) { w.origWidth_ = static_cast<std::uint32_t>(v.toNumber()); })
            .property("origHeight", [](const W& w) { return w.origHeight_; },
                      [](W& w, const Value& v) { w.origHeight_ = static_cast<std::uint32_t>(v.toNumber()); })
            .property("path", [](const W& w) { return w.path_; }, [](W& w, const Value& v) { w.path_ = v.toString(); })
            .method("initBg", [](W& w, const platform::ValueList& a) {
                const auto n = [&](std::size_t i) { return i < a.size() ? static_cast<std::uint32_t>(a[i].toNumber()) : 0u; };
                w.initBg(a.empty() ? "" : a[0].toString(), n(1), n(2), n(3), n(4), a.size() > 5 ? a[5].toString() : "",
                         a.size() > 6 && a[6].toBool());
            })
            .method("init", [](W& w, const platform::ValueList& a) {
                const auto n = [&](std::size_t i) { return i < a.size() ? static_cast<std::uint32_t>(a[i].toNumber()) : 0u; };
                w.init(a.empty() ? "" : a[0].toString(), n(1), n(2), n(3), n(4), a.size() > 5 ? a[5].toString() : "");
            })
            .editorField("_develop_set_path", &HxWindow::developPath_)
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding), then its child elements
            .attributes(4,
                        {{"width", AttributeKind::Uint32, &W::width}, {"height", AttributeKind::Uint32, &W::height}},
                        [](W& w, const platform::ValueList& v, const LayoutContext& c) {
                            const std::uint32_t width = AttributeText::uint32(v[0]), height = AttributeText::uint32(v[1]);
                            // Known before the skin arrives, so that an atlas skin renders straight at it.
                            w.width_ = width;
                            w.height_ = height;
                            // The grid points as the element gave them (step 2).
                            const auto u = [](double d) { return static_cast<std::uint32_t>(d); };
                            w.initBg(c.projPath + w.data.toString(), u(w.leftup_->x), u(w.leftup_->y), u(w.rightdown_->x),
                                     u(w.rightdown_->y), c.nameString);
                            w.setSize(width, height);
                        })
            .attribute("file", AttributeKind::Text, [](const W& w) { return w.data.toString(); }, 3, &W::data)
            .recordKey("skinId", AttributeKind::Text, &W::data)
            .attribute("origW", AttributeKind::Uint32, &W::origWidth_, 1, &W::origWidth_)
            .attribute("origH", AttributeKind::Uint32, &W::origHeight_, 1, &W::origHeight_)
            .attributes(2,
                        {{"x1", AttributeKind::Uint32, [](const W& w) { return corner(w.leftup_, true); }},
                         {"y1", AttributeKind::Uint32, [](const W& w) { return corner(w.leftup_, false); }},
                         {"x2", AttributeKind::Uint32, [](const W& w) { return corner(w.rightdown_, true); }},
                         {"y2", AttributeKind::Uint32, [](const W& w) { return corner(w.rightdown_, false); }}},
                        [](W& w, const platform::ValueList& v, const LayoutContext&) {
                            w.setPoints(AttributeText::uint32(v[0]), AttributeText::uint32(v[1]),
                                        AttributeText::uint32(v[2]), AttributeText::uint32(v[3]));
                        })
            .childElements();
    return schema;
}

// Does not check the order of the points: with x2 below x1 the grid gets a negative width and the
// minimum exceeds the original width.
void HxWindow::setPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
    leftup_ = platform::Point{double(x1), double(y1)};
    rightdown_ = platform::Point{double(x2), double(y2)};
}

// The second point becomes an extent: points (10, 12) and (50, 40) give a rectangle at 10, 12 that
// is 40 wide and 28 high.
std::optional<platform::Rect> HxWindow::gridRect() const {
    if (!leftup_ || !rightdown_) return std::nullopt;
    return platform::Rect{leftup_->x, leftup_->y, rightdown_->x - leftup_->x, rightdown_->y - leftup_->y};
}

// What remains of the original width once the stretchable middle is taken out, that is the two
// fixed side columns. With an original width of 100 and x from 10 to 90 it is 100 - 80 = 20. An
// original width of 0 makes it negative, which setSize treats as no limit.
std::int32_t HxWindow::minWidth() const {
    if (!leftup_ || !rightdown_) return 0;
    return static_cast<std::int32_t>(origWidth_) - static_cast<std::int32_t>(rightdown_->x - leftup_->x);
}

std::int32_t HxWindow::minHeight() const {
    if (!leftup_ || !rightdown_) return 0;
    return static_cast<std::int32_t>(origHeight_) - static_cast<std::int32_t>(rightdown_->y - leftup_->y);
}

void HxWindow::initBg(const std::string& path, std::uint32_t x1, std::uint32_t y1, std::uint32_t x2,
                      std::uint32_t y2, const std::string& nameString, bool develop) {
    // A path recorded by init wins over later ordinary calls, so a layout or script cannot replace
    // the skin chosen there.
    if (!developPath_.empty() && !develop) return;
    setPoints(x1, y1, x2, y2);
    SkinLookup::find(*this, path, nameString, {}, &HxWindow::onSkin);
}

// An atlas entry's grid points replace those given.
void HxWindow::onSkin(const SkinLookup::Skin& skin) {
    if (const auto& entry = skin.atlasEntry) {
        const auto& d = entry->data;
        setPoints(std::uint32_t(d[0]), std::uint32_t(d[1]), std::uint32_t(d[2]), std::uint32_t(d[3]));
    }
    // The grid is computed after the atlas entry may have replaced the points, so it matches the
    // image passed with it.
    setBG(skin.pixels, gridRect());
}

void HxWindow::init(const std::string& path, std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2,
                    const std::string& nameString) {
    // The path is recorded first, which would make initBg return at its own guard; passing true
    // for develop lets this call through.
    developPath_ = path;
    initBg(path, x1, y1, x2, y2, nameString, true);
}

void HxWindow::initBgRes(const std::string& path, std::uint32_t x1, std::uint32_t y1, std::uint32_t x2,
                         std::uint32_t y2, const std::string&) {
    path_ = path;
    setPoints(x1, y1, x2, y2);
}

void HxWindow::setBG(const std::shared_ptr<platform::PixelBuffer>& bmd, const std::optional<platform::Rect>& r) {
    if (!bmd || bmd->released()) return;
    if (bg_) bg_->dispose();
    bg_.reset();
    // A window built from an image and a grid learns its points from that grid, so its
    // minimum size and export hold even before initBg.
    if (r && (!leftup_ || !rightdown_)) {
        leftup_ = platform::Point{r->x, r->y};
        rightdown_ = platform::Point{r->right(), r->bottom()};
    }
    auto bg = std::make_shared<ScaleBitmap>(bmd);
    bg->setName("_bg");
    // Sized while still plainly scaled, the grid renders once, straight at the window's size.
    if (origWidth_ != width_ || origHeight_ != height_) bg->setSize(width_, height_);
    // A grid that cuts nothing leaves the image whole, stretched over the window.
    bg->setScale9Grid(r && !cutsNothing(*r) ? r : std::nullopt);
    bg->setCacheAsBitmap(true);
    bg_ = bg;
    HxComponent::addChildAt(bg_, 0);
}

void HxWindow::setSize(std::uint32_t w, std::uint32_t h) {
    // Widened to signed 64 bits so that an unsigned size and a possibly negative minimum compare
    // correctly. A width of 5 against a minimum of 20 becomes 20, and a width above the 32-bit
    // signed range stays positive.
    const std::int64_t minW = minWidth(), minH = minHeight();
    if (minW > 0) w = static_cast<std::uint32_t>(std::max<std::int64_t>(w, minW));
    if (minH > 0) h = static_cast<std::uint32_t>(std::max<std::int64_t>(h, minH));
    if (bg_) {
        // Caching is off during the resize and back on afterwards, so the cached picture is made
        // from the new size.
        bg_->setCacheAsBitmap(false);
        bg_->setSize(w, h);
        bg_->setCacheAsBitmap(true);
    }
    // Stored after clamping and even without a background, since setBG reads these values when a
    // skin arrives late.
    width_ = w;
    height_ = h;
}

// One override serves both bases, which each declare addChild. The qualified call goes to the
// component's own child handling; an unqualified one would call this method again.
std::shared_ptr<platform::DisplayObject> HxWindow::addChild(std::shared_ptr<platform::DisplayObject> child) {
    return HxComponent::addChild(std::move(child));
}

// Frees the background before the base class takes the component down. Without the points there is
// no grid and no minimum size, while the original size and the path recorded by init remain.
void HxWindow::unsetup() {
    if (bg_) bg_->dispose();
    bg_.reset();
    path_.clear();
    leftup_.reset();
    rightdown_.reset();
    HxComponent::unsetup();
}

}  // namespace halvern::bitmapui
