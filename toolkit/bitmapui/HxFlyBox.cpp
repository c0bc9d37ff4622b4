/*
 * Lays children out in wrapped rows and gathers a burst of child changes into one placing. The add
 * and remove overrides go through startWaiter(), which hides the box and starts waiter_; its tick
 * shows the box again and runs place(). The padding, width and mode setters call place() directly,
 * with no wait. place() writes the child positions and the box's own size, then dispatches
 * "resize" for whoever watches this box. zerox_ keeps the x that was asked for, apart from the
 * centred one.
 */
#include "toolkit/bitmapui/HxFlyBox.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Timer.h"
#include "platform/display/Shape.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/IDisposeable.h"

namespace halvern::bitmapui {

HxFlyBox::HxFlyBox(std::uint32_t w, std::uint32_t mode)
    : maxWidth_(w), align_(mode), waiter_(std::make_unique<platform::Timer>(kSettleMs)) {
    waiter_->onTick([this] {
        // Stopping the timer first makes the tick one-shot and turns settling() false before the
        // box is shown and placed.
        waiter_->stop();
        setVisible(true);
        place();
    });
}

HxFlyBox::~HxFlyBox() = default;

const ComponentSchema& HxFlyBox::classSchema() {
    using F = HxFlyBox;
    static const auto schema =
        ComponentSchemaOf<HxFlyBox>("HxFlyBox", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxFlyBox>(); })
            .property("paddingx", &F::paddingx, [](F& f, const platform::Value& v) {
                f.setPaddingx(static_cast<std::uint32_t>(v.toNumber()));
            })
            .property("paddingy", &F::paddingy, [](F& f, const platform::Value& v) {
                f.setPaddingy(static_cast<std::uint32_t>(v.toNumber()));
            })
            .property("maxWidth", &F::maxWidth, [](F& f, const platform::Value& v) {
                f.setMaxWidth(static_cast<std::uint32_t>(v.toNumber()));
            })
            .editorProperty("$maxWidth", &F::maxWidth, nullptr)
            .editorMethod("setEditorMode", &F::setEditorMode)
            // the element: x, y, name and the binding, then the maximum width, as the constructor
            // takes it (stored before the box places anything), and the editor mode
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .attribute("maxWidth", AttributeKind::Int32, &F::maxWidth, 0, &F::maxWidth_)
            .step(1, [](F& f, const LayoutContext& c) {
                if (c.forEditor()) f.setEditorMode();
            });
    return schema;
}

bool HxFlyBox::settling() const { return waiter_->running(); }

void HxFlyBox::startWaiter() {
    // A wait already under way is not restarted, so the delay counts from the first change: a
    // child added 300 ms into the 500 ms is placed 200 ms later.
    if (waiter_->running()) return;
    waiter_->start();
    setVisible(false);
}

std::shared_ptr<platform::DisplayObject> HxFlyBox::addChild(std::shared_ptr<platform::DisplayObject> child) {
    auto added = HxComponent::addChild(std::move(child));
    if (added) resizes_.watch(added);
    startWaiter();
    return added;
}

std::shared_ptr<platform::DisplayObject> HxFlyBox::removeChild(const platform::DisplayObject& child) {
    auto removed = HxComponent::removeChild(child);
    startWaiter();
    return removed;
}

std::shared_ptr<platform::DisplayObject> HxFlyBox::removeChildAt(int index) {
    auto removed = HxComponent::removeChildAt(index);
    startWaiter();
    return removed;
}

void HxFlyBox::setPaddingx(std::uint32_t gap) {
    paddingx_ = gap;
    place();
}

void HxFlyBox::setPaddingy(std::uint32_t gap) {
    paddingy_ = gap;
    place();
}

void HxFlyBox::setMaxWidth(std::uint32_t w) {
    maxWidth_ = w;
    place();
}

void HxFlyBox::setMode(std::uint32_t mode) {
    align_ = mode;
    place();
}

void HxFlyBox::setX(double x) {
    // Only a caller's position is recorded here; place() centres through HxComponent::setX, or
    // each centring would be added to the one before.
    zerox_ = x;
    HxComponent::setX(x);
}

void HxFlyBox::place() {
    usedWidth_ = usedHeight_ = 0;
    std::uint32_t rowHeight = 0;
    for (int i = 0; i < numChildren(); ++i) {
        auto& child = *getChildAt(i);
        const auto w = static_cast<std::uint32_t>(std::max(0.0, child.width()));
        const auto h = static_cast<std::uint32_t>(std::max(0.0, child.height()));
        // usedWidth_ already holds a gap after each child, and the sum is widened to 64 bits so
        // that it cannot wrap. With a maximum of 100, gaps of 5 and children 40 wide, the sums are
        // 45, 90 and 135, so the third child opens a new row.
        if (std::uint64_t(usedWidth_) + paddingx_ + w > maxWidth_) {
            usedHeight_ += rowHeight + paddingy_;
            rowHeight = 0;
            usedWidth_ = 0;
        }
        child.setX(usedWidth_);
        child.setY(usedHeight_);
        rowHeight = std::max(rowHeight, h);
        usedWidth_ += w + paddingx_;
    }
    width_ = maxWidth_;
    height_ = usedHeight_ + rowHeight;
    // The difference is taken signed because trueWidth() may exceed the maximum. With 200 against
    // 150 and a zerox_ of 10, x becomes 25 + 10 = 35.
    if (align_ == CENTER)
        HxComponent::setX(((static_cast<std::int64_t>(maxWidth_) - static_cast<std::int64_t>(trueWidth())) >> 1) + zerox_);
    if (editorBG_) drawPlaceholder(usedHeight_);
    dispatch("resize");
}

void HxFlyBox::drawPlaceholder(std::uint32_t rowY) {
    auto& g = editorBG_->graphics();
    g.clear();
    g.lineStyle(1, 0x000000);
    g.beginFill(0xFFFFFF, 0.5);
    // At least 20 high, so that a box with no rows still shows in the editor.
    g.drawRect(0, 0, maxWidth_, std::max<std::uint32_t>(rowY, 20));
    g.endFill();
}

void HxFlyBox::setEditorMode() {
    if (editorBG_) return;
    editorBG_ = std::make_shared<platform::Shape>();
    editorBG_->setName("_editorBG");
    addChild(editorBG_);
    drawPlaceholder(usedHeight_);
}

void HxFlyBox::unsetup() {
    HxComponent::unsetup();
    while (numChildren() > 0) {
        const auto child = getChildAt(0);
        if (auto component = std::dynamic_pointer_cast<HxComponent>(child)) component->unsetup();
        if (auto disposeable = std::dynamic_pointer_cast<IDisposeable>(child)) disposeable->dispose();
        // unsetup() or dispose() may already have detached the child, hence the parent test; the
        // shared pointer keeps it alive until the end of the pass.
        if (child->parent() == this) removeChild(*child);
    }
}

}  // namespace halvern::bitmapui
