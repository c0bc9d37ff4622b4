/*
 * Keeps a flow box of buttons and works out which of them was clicked last. addChild passes
 * buttons on to the box and lists them in items_, whose order gives the index that getSelectedID
 * reports. Capture listeners set in the constructor hand click-like events to onCaptured, which
 * looks for the listed button that holds the target, asks it whether the event is its click, and
 * sends "change" if the choice differs from the one before. The last button is held weakly, so
 * being selected does not keep it alive.
 */
#include "toolkit/bitmapui/HxButtonGroup.h"

#include <algorithm>

#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/TouchEvent.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxButton.h"

namespace halvern::bitmapui {

namespace {
constexpr const char* kOnlyButtons = "[HxButtonGroup] 按钮组只能添加按钮对象";
}

// The ids are kept because unsetup removes these listeners by id. Only the constructor registers
// them, so a group that has been through unsetup no longer follows clicks.
HxButtonGroup::HxButtonGroup(std::uint32_t w) : HxFlyBox(w, LEFT) {
    // The click of every input mode: pointer click, pointer release (a radio button's), end of a touch.
    for (const char* type : {platform::PointerEvent::CLICK, platform::PointerEvent::MOUSE_UP, platform::TouchEvent::TOUCH_END})
        clickListeners_.push_back(
            DisplayObject::addEventListener(type, [this](platform::Event& e) { onCaptured(e); }, true));
}

HxButtonGroup::~HxButtonGroup() = default;

const ComponentSchema& HxButtonGroup::classSchema() {
    using G = HxButtonGroup;
    static const auto schema =
        ComponentSchemaOf<HxButtonGroup>("HxButtonGroup", &HxFlyBox::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxButtonGroup>(500); })
            .property("itemNum", &G::itemNum, [](G& g, const platform::Value& v) {
                g.setItemNum(static_cast<std::uint32_t>(v.toNumber()));
            })
            .field("hasDefaultSelected", &HxButtonGroup::hasDefaultSelected)
            .property("bgShapeFlg", &G::bgShapeFlg, [](G& g, const platform::Value& v) {
                g.setBgShapeFlg(static_cast<std::int32_t>(v.toNumber()));
            })
            .getter("selectedID", &G::getSelectedID)
            .method("clearVirtualBackground", &G::clearVirtualBackground)
            .editorMethod("setEditorMode", &G::setEditorMode)
            // the element: x, y, name and the binding, its attributes at the steps numbered, then its
            // child elements
            .attribute("itemNum", AttributeKind::Uint32, &G::itemNum, 1, &G::setItemNum)
            .step(2, [](G& g, const LayoutContext& c) {
                if (c.forEditor()) g.setEditorMode();
            })
            .childElements();
    return schema;
}

std::shared_ptr<platform::DisplayObject> HxButtonGroup::addChild(std::shared_ptr<platform::DisplayObject> child) {
    const auto button = std::dynamic_pointer_cast<HxButton>(child);
    if (!button) {
        platform::trace(kOnlyButtons);
        return nullptr;
    }
    // A button added again keeps its first place in items_, so its index does not change, but the
    // base addChild still runs for it.
    if (std::find(items_.begin(), items_.end(), button) == items_.end()) items_.push_back(button);
    return HxFlyBox::addChild(std::move(child));
}

void HxButtonGroup::addItem(const std::shared_ptr<platform::DisplayObject>& item) {
    if (!item) {
        platform::trace(kOnlyButtons);
        return;
    }
    addChild(item);
}

void HxButtonGroup::removeItem(const platform::DisplayObject& item) {
    // The child leaves the box while items_ still shares ownership of it. Erasing first could
    // destroy a listed button that nothing else holds, and leave the reference dangling.
    if (item.parent() == this) HxFlyBox::removeChild(item);
    std::erase_if(items_, [&item](const auto& i) { return i.get() == &item; });
}

std::int32_t HxButtonGroup::getSelectedID() const {
    const auto last = lastSelected_.lock();
    if (!last) return -1;
    // The index follows the current list: with A, B, C and C selected it is 2, and after A is
    // removed it is 1. A selected button that was itself removed gives -1, even if it lives on
    // elsewhere.
    const auto it = std::find(items_.begin(), items_.end(), last);
    return it == items_.end() ? -1 : static_cast<std::int32_t>(it - items_.begin());
}

// The notification is on its way to its target: the member that holds the target is the
// one clicked, if it takes the notification as its click. Clicks elsewhere in the group
// (its background) select nothing.
void HxButtonGroup::onCaptured(platform::Event& e) {
    auto* target = dynamic_cast<platform::DisplayObject*>(e.target());
    std::shared_ptr<HxComponent> clicked;
    for (; target && target != this && !clicked; target = target->parent())
        for (const auto& item : items_)
            if (item.get() == target) clicked = item;
    const auto* button = dynamic_cast<const HxButton*>(clicked.get());
    if (!button || !button->takesClick(e) || clicked == lastSelected_.lock()) return;
    // Stored before dispatch, so a "change" listener that calls getSelectedID already gets the new
    // index.
    lastSelected_ = clicked;
    dispatch("change");
}

void HxButtonGroup::setEditorMode() { createBgShape(); }

void HxButtonGroup::createBgShape(double w, double h) {
    auto& g = graphics();
    // Clearing first keeps repeated calls from piling one rectangle on another.
    g.clear();
    g.beginFill(0x3E3E3E);
    g.drawRect(0, 0, w, h);
    g.endFill();
    bgShapeFlg_ = 1;
}

void HxButtonGroup::clearVirtualBackground() {
    graphics().clear();
    bgShapeFlg_ = 0;
}

void HxButtonGroup::unsetup() {
    HxFlyBox::unsetup();
    for (const platform::ListenerId id : clickListeners_) removeEventListener(id);
    clickListeners_.clear();
    // removeChild leaves items_ as it is (only removeItem erases from it), so the loop's iterators
    // stay valid.
    for (const auto& item : items_) {
        item->unsetup();
        if (item->parent()) item->parent()->removeChild(*item);
    }
}

}  // namespace halvern::bitmapui
