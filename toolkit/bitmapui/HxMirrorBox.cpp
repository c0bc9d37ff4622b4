/*
 * Draws a resizable panel from four pieces of one bitmap: a corner, a top edge, a left edge and a
 * middle. The other corners and edges are mirrored copies, so the bitmap only has to show the top
 * left part of the frame. init stores the two cuts and starts the skin lookup, and onSkin installs
 * the pieces that makeResource returns. draw then lays them out on nine shapes, which it creates
 * when they are lacking and keeps beneath all other children. unsetup drops these shapes, so a
 * later draw with a skin builds new ones.
 */
#include "toolkit/bitmapui/HxMirrorBox.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/display/Shape.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/util/UiData.h"
#include "toolkit/bitmapui/SkinPieces.h"

namespace halvern::bitmapui {

using platform::Value;
using Mirror = SkinPieces::Mirror;

HxMirrorBox::HxMirrorBox(std::optional<ResourceList> res, std::uint32_t w, std::uint32_t h) {
    // Without pieces the requested size is ignored too.
    if (!res) return;
    setup(std::move(*res));
    // Both sides must be nonzero: 200 by 0 sets no size here. The call follows setup so that the
    // corner minimum in setSize can apply.
    if (w > 0 && h > 0) setSize(w, h);
}

HxMirrorBox::~HxMirrorBox() = default;

const ComponentSchema& HxMirrorBox::classSchema() {
    using B = HxMirrorBox;
    static const auto schema =
        ComponentSchemaOf<HxMirrorBox>("HxMirrorBox", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxMirrorBox>(); })
            .getter("cutX", [](const B& b) { return b.cutx_; })
            .getter("cutY", [](const B& b) { return b.cuty_; })
            .method("init", [](B& b, const platform::ValueList& a) {
                // An argument left out counts as 0, and a zero cut is refused in onSkin unless an
                // atlas entry replaces it.
                const auto n = [&](std::size_t i) { return i < a.size() ? static_cast<std::uint32_t>(a[i].toNumber()) : 0u; };
                b.init(a.empty() ? "" : a[0].toString(), n(1), n(2), a.size() > 3 ? a[3].toString() : "");
            })
            .editorField("$cutx", &HxMirrorBox::cutx_)
            .editorField("$cuty", &HxMirrorBox::cuty_)
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding), then its child elements
            .size(1)
            .attributes(3, {{"cutx", AttributeKind::Uint32, &B::cutx_}, {"cuty", AttributeKind::Uint32, &B::cuty_}},
                        [](B& b, const platform::ValueList& v, const LayoutContext& c) {
                            // data was filled at step 2 by the file attribute, so the path is
                            // complete when the cuts arrive at step 3.
                            b.init(c.projPath + b.data.toString(), AttributeText::uint32(v[0]), AttributeText::uint32(v[1]),
                                   c.nameString);
                        })
            .attribute("file", AttributeKind::Text, [](const B& b) { return b.data.toString(); }, 2, &B::data)
            .recordKey("skinId", AttributeKind::Text, &B::data)
            .childElements();
    return schema;
}

std::optional<HxComponent::ResourceList> HxMirrorBox::makeResource(const platform::PixelBuffer& b, std::uint32_t cutX,
                                                                   std::uint32_t cutY) {
    const int W = b.width(), H = b.height();
    // A cut at 0 or at the far edge would leave a piece without pixels, so both cuts must lie
    // strictly inside the bitmap.
    if (cutX == 0 || cutY == 0 || cutX >= std::uint32_t(W) || cutY >= std::uint32_t(H)) return std::nullopt;
    const int cx = static_cast<int>(cutX), cy = static_cast<int>(cutY);
    // The order must agree with the indexes Corner, Top, Left and Bg used in draw. A 40 by 40
    // bitmap cut at 10 and 12 gives 10x12, 30x12, 10x28 and 30x28.
    return ResourceList{SkinPieces::cut(b, 0, 0, cx, cy), SkinPieces::cut(b, cx, 0, W - cx, cy),
                        SkinPieces::cut(b, 0, cy, cx, H - cy), SkinPieces::cut(b, cx, cy, W - cx, H - cy)};
}

void HxMirrorBox::init(const std::string& res, std::uint32_t cutx, std::uint32_t cuty, const std::string& nameString) {
    // Set before the lookup, since onSkin uses these values when there is no atlas entry.
    cutx_ = cutx;
    cuty_ = cuty;
    SkinLookup::find(*this, res, nameString, {}, &HxMirrorBox::onSkin);
}

void HxMirrorBox::onSkin(const SkinLookup::Skin& skin) {
    if (const auto& entry = skin.atlasEntry) {
        cutx_ = static_cast<std::uint32_t>(entry->data[0]);
        cuty_ = static_cast<std::uint32_t>(entry->data[1]);
    }
    // Either cut being zero is enough to stop, and pieces installed earlier then stay in place.
    // Cuts beyond the bitmap pass this test and are caught in makeResource.
    if (!skin.pixels || skin.pixels->released() || cutx_ == 0 || cuty_ == 0) {
        platform::trace("[HxMirroBox] 无效的素材设置");
        return;
    }
    SkinPieces::install(*this, makeResource(*skin.pixels, cutx_, cuty_));
}

void HxMirrorBox::setSize(std::uint32_t w, std::uint32_t h) {
    // Two corners must fit side by side and one above the other, or the mirrored ones would
    // overlap. With a 10x12 corner, a request for 15x100 becomes 20x100. Before there are pieces
    // the size passes unchanged.
    if (resource_ && resource_->size() > Bg) {
        w = std::max<std::uint32_t>(w, 2 * (*resource_)[Corner]->width());
        h = std::max<std::uint32_t>(h, 2 * (*resource_)[Corner]->height());
    }
    HxComponent::setSize(w, h);
}

// The shapes are only made and named here; draw adds them as children. bg_ doubles as the mark
// that the whole set exists, so the nine have to be created and dropped together.
void HxMirrorBox::createShapes() {
    const auto make = [](const std::string& name) {
        auto s = std::make_shared<platform::Shape>();
        s->setName(name);
        return s;
    };
    for (std::size_t i = 0; i < 4; ++i) {
        corners_[i] = make("_corner_" + std::to_string(i));
        borders_[i] = make("_border_" + std::to_string(i));
    }
    bg_ = make("_bg");
}

void HxMirrorBox::draw() {
    if (!resource_ || resource_->size() <= Bg) return;
    const ResourceList& p = *resource_;
    if (!bg_) createShapes();
    const double cw = p[Corner]->width(), ch = p[Corner]->height();
    // The space left between the corners: a width of 100 with 10 pixel corners leaves 80. The
    // floor of 0 covers a size below the corner minimum, for instance one set before the skin was
    // there.
    const double wc = std::max(0.0, width_ - 2 * cw), hc = std::max(0.0, height_ - 2 * ch);
    const auto place = [](platform::Shape& s, double x, double y, const std::shared_ptr<platform::PixelBuffer>& piece,
                          double w, double h, Mirror mirror, bool repeat) {
        // The shapes are reused from draw to draw, so the old fill has to go first or it would
        // remain under the new one.
        s.graphics().clear();
        SkinPieces::fill(s.graphics(), piece, w, h, mirror, repeat);
        s.setX(x);
        s.setY(y);
    };
    // Corners run clockwise from the top left and keep the size of their piece, while the middle
    // and the borders repeat theirs to fill the gap.
    place(*corners_[0], 0, 0, p[Corner], cw, ch, Mirror::None, false);
    place(*corners_[1], width_ - cw, 0, p[Corner], cw, ch, Mirror::LeftRight, false);
    place(*corners_[2], width_ - cw, height_ - ch, p[Corner], cw, ch, Mirror::Both, false);
    place(*corners_[3], 0, height_ - ch, p[Corner], cw, ch, Mirror::TopBottom, false);
    place(*bg_, cw, ch, p[Bg], wc, hc, Mirror::None, true);
    place(*borders_[0], cw, 0, p[Top], wc, ch, Mirror::None, true);
    // Borders run clockwise from the top, so index 1 is the right side, made from the left piece
    // flipped.
    place(*borders_[1], width_ - cw, ch, p[Left], cw, hc, Mirror::LeftRight, true);
    place(*borders_[2], cw, height_ - ch, p[Top], wc, ch, Mirror::TopBottom, true);
    place(*borders_[3], 0, ch, p[Left], cw, hc, Mirror::None, true);

    // The nine shapes go under every other child, which keep their order.
    std::vector<std::shared_ptr<platform::DisplayObject>> others;
    const auto isShape = [&](const platform::DisplayObject* o) {
        if (o == bg_.get()) return true;
        for (std::size_t i = 0; i < 4; ++i)
            if (o == corners_[i].get() || o == borders_[i].get()) return true;
        return false;
    };
    // The other children are gathered before any addChild call, because those calls may change the
    // list being walked here.
    for (const auto& child : children())
        if (!isShape(child.get())) others.push_back(child);
    // This order sets the stacking: middle, borders, corners, then the rest. Naming the base class
    // bypasses any override of addChild.
    HxComponent::addChild(bg_);
    for (const auto& s : borders_) HxComponent::addChild(s);
    for (const auto& s : corners_) HxComponent::addChild(s);
    for (const auto& o : others) HxComponent::addChild(o);
    HxComponent::draw();
}

void HxMirrorBox::setMask(const std::shared_ptr<platform::PixelBuffer>& b, double alpha,
                          const std::optional<platform::Matrix>& m) {
    if (!mask_) {
        mask_ = std::make_shared<platform::Shape>();
        mask_->setName("_mask");
    }
    mask_->graphics().clear();
    // Null or released pixels leave the shape blank, with its previous alpha.
    if (!b || b->released()) return;
    mask_->graphics().beginBitmapFill(b, m.value_or(platform::Matrix{}), true, false);
    mask_->graphics().drawRect(0, 0, b->width(), b->height());
    mask_->graphics().endFill();
    mask_->setAlpha(alpha);
}

std::shared_ptr<platform::DisplayObject> HxMirrorBox::addChild(std::shared_ptr<platform::DisplayObject> child) {
    return HxComponent::addChild(std::move(child));
}

std::shared_ptr<HxComponent> HxMirrorBox::clone() const {
    auto copy = std::make_shared<HxMirrorBox>();
    copy->data = data;
    // The list is copied but its pixel buffers are shared, so no new lookup takes place. setup
    // precedes setSize so that the corner minimum holds for the copy as well.
    if (resource_) copy->setup(*resource_);
    copy->setSize(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
    copy->cutx_ = cutx_;
    copy->cuty_ = cuty_;
    return copy;
}

void HxMirrorBox::unsetup() {
    const auto drop = [this](std::shared_ptr<platform::Shape>& s) {
        if (!s) return;
        // The parent test skips a shape that is not a child of this box, such as one created but
        // not yet added.
        if (s->parent() == this) removeChild(*s);
        s->graphics().clear();
        // The reference parameter clears the member itself; with bg_ null, draw knows it must
        // create the shapes again.
        s.reset();
    };
    for (auto& s : corners_) drop(s);
    for (auto& s : borders_) drop(s);
    drop(bg_);
    drop(mask_);
    HxComponent::unsetup();
}

}  // namespace halvern::bitmapui
