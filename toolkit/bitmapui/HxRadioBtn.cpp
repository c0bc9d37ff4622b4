/*
 * Keeps a button's selected state and the exclusion between buttons that share a group name. A
 * release passes from onPointer through handle to setSelected; updateFace then shows the state
 * and, for a selected member, unselects the others listed under its name. The lists live in the
 * current toolkit context and hold weak references, so a group does not keep its buttons alive. A
 * button enters a list through setGroupName and leaves it when regrouped or in unsetup.
 */
#include "toolkit/bitmapui/HxRadioBtn.h"

#include <algorithm>

#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/ComponentServices.h"
#include "toolkit/bitmapui/ElementSteps.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/ToolkitContext.h"
#include "toolkit/manager/LanguageManager.h"

namespace halvern::bitmapui {

using platform::Value;

namespace {

using GroupTable = std::map<std::string, std::vector<std::weak_ptr<HxComponent>>, std::less<>>;

GroupTable& groups() { return ToolkitContext::current().components().radioGroups; }

// Drops dead members before handing out the list. Null means that no entry exists for the name; a
// list that has run empty is still returned. The pointer goes stale once the entry is erased.
std::vector<std::weak_ptr<HxComponent>>* listOf(const std::string& name) {
    auto& table = groups();
    const auto it = table.find(name);
    if (it == table.end()) return nullptr;
    std::erase_if(it->second, [](const auto& w) { return w.expired(); });
    return &it->second;
}

bool inList(const std::vector<std::weak_ptr<HxComponent>>& list, const HxComponent* member) {
    return std::any_of(list.begin(), list.end(), [member](const auto& w) { return w.lock().get() == member; });
}

std::string listText(const std::vector<std::weak_ptr<HxComponent>>* list) {
    if (!list) return "undefined";
    std::string text;
    for (const auto& w : *list) {
        if (!text.empty()) text += ",";
        text += w.expired() ? "null" : ElementSteps::textForm(*w.lock());
    }
    return text;
}

}  // namespace

HxRadioBtn::HxRadioBtn(std::optional<ResourceList> resource, Slot callback, const std::string& lab, bool selected)
    : HxButton(std::move(resource), std::move(callback)), selected_(selected) {
    setLable(lab);
}

HxRadioBtn::~HxRadioBtn() = default;

void HxRadioBtn::setSelected(bool on) {
    selected_ = on;
    // Without a skin only the flag changes; showing it and clearing the other members waits for
    // draw, which runs updateFace.
    if (resource_) updateFace();
}

// The face shows the selection; selecting clears the other members of the group.
void HxRadioBtn::updateFace() {
    if (selected_) {
        showFrame(CLICK);
        showLableImage(2);
        if (groupName_.empty()) return;
        const auto* list = listOf(groupName_);
        if (!list) return;
        // Loops over a copy, so a change to the group's list meanwhile cannot upset the iteration.
        // The nested setSelected(false) takes the other branch of updateFace, so the calls end
        // there. The cast relies on setGroupName entering only radio buttons.
        for (const auto& w : std::vector(*list)) {
            const auto other = std::static_pointer_cast<HxRadioBtn>(w.lock());
            if (other && other.get() != this) other->setSelected(false);
        }
    } else {
        showFrame(DEFAULT);
        showLableImage(0);
    }
}

// The button must already be owned by a shared_ptr, or shared_from_this throws, so the constructor
// cannot call this. The old group is left first; an empty name or the text "null" joins no new
// one.
void HxRadioBtn::setGroupName(const std::string& name) {
    leaveGroup();
    if (name.empty() || name == "null") return;
    auto& list = groups()[name];
    if (inList(list, this)) return;
    list.push_back(std::static_pointer_cast<HxComponent>(shared_from_this()));
    groupName_ = name;
}

void HxRadioBtn::leaveGroup() {
    auto* list = listOf(groupName_);
    if (!list) return;
    std::erase_if(*list, [this](const auto& w) { return w.lock().get() == this; });
}

std::vector<std::shared_ptr<HxRadioBtn>> HxRadioBtn::group(const std::string& name) {
    std::vector<std::shared_ptr<HxRadioBtn>> members;
    if (const auto* list = listOf(name))
        for (const auto& w : *list) members.push_back(std::static_pointer_cast<HxRadioBtn>(w.lock()));
    return members;
}

bool HxRadioBtn::hasGroup(const std::string& name) { return groups().count(name) != 0; }

// Forgets the group without touching its buttons: they keep their state and name, but updateFace
// finds no list and clears nobody. The second trace prints "undefined" for the erased name.
void HxRadioBtn::disposeLib(const std::string& res) {
    platform::trace("[HxRadioBtn]===Before delete=== " + listText(listOf(res)));
    groups().erase(res);
    platform::trace("[HxRadioBtn]===After delete=== " + listText(listOf(res)));
    platform::trace("[HxRadioBtn]===There are " + std::to_string(groups().size()) + " groups left===");
}

void HxRadioBtn::clearGroup(const std::string& gname) { groups().erase(gname); }

void HxRadioBtn::relaseGroup(const std::string& gname) {
    // Leaves the whole group unselected, which a click on a member cannot do. The strong
    // references from group keep the members alive through the loop.
    for (const auto& member : group(gname)) member->setSelected(false);
}

void HxRadioBtn::draw() {
    HxButton::draw();
    // Comes after the base draw so that the selection decides the final face. If two members are
    // both selected, the one drawn first clears the other.
    updateFace();
}

void HxRadioBtn::autoLableSize() {
    const auto& label = lableText();
    if (!label || !resource_ || resource_->empty()) return;
    // Grown first, as the centring below reads the label's height. A frame 20 high and a label 14
    // high give y 3; a label 25 high gives -3, since the shift rounds down.
    label->autoGrow();
    const auto& frame = *(*resource_)[0];
    label->setX(frame.width());
    label->setY((frame.height() - static_cast<std::int32_t>(label->height())) >> 1);
}

void HxRadioBtn::onPointer(platform::Event& e) {
    if (!enabled()) return;
    if (editorMode_) {
        if (e.type() == names().down && onDown_) onDown_(e);
        if (e.type() == names().up && onUp_) onUp_(e);
        return;
    }
    e.stopImmediatePropagation();
    handle(e.type(), e);
}

void HxRadioBtn::handle(const std::string& type, platform::Event& e) {
    const auto& n = names();
    // A selected button ignores hover and press, so its face stays. A release gets through, but
    // changes the state only outside a group.
    if (selected_ && type != n.up) return;
    if (type == n.up) {
        if (selected_ && !groupName_.empty()) return;
        showFrame(DEFAULT);
        setSelected(!selected_);
        if (onClick_ && enabled()) onClick_(e);
    } else if (type == n.over) {
        showFrame(OVER);
        showLableImage(1);
        if (onOver_) onOver_(e);
    } else if (type == n.out) {
        showFrame(DEFAULT);
        showLableImage(0);
        if (onOut_) onOut_(e);
    } else if (type == n.down) {
        showFrame(CLICK);
        showLableImage(2);
        if (onDown_) onDown_(e);
    }
}

// Has to agree with the tests that onPointer and handle apply to a release; change them together.
bool HxRadioBtn::takesClick(const platform::Event& e) const {
    return e.type() == names().up && enabled() && !editorMode_ && !(selected_ && !groupName_.empty());
}

std::shared_ptr<HxComponent> HxRadioBtn::clone() const {
    auto copy = std::make_shared<HxRadioBtn>(resource_);
    copy->data = data;
    copy->editorMode_ = editorMode_;
    copy->groupName_ = groupName_;
    return copy;
}

void HxRadioBtn::unsetup() {
    HxButton::unsetup();
    leaveGroup();
}

const ComponentSchema& HxRadioBtn::classSchema() {
    using R = HxRadioBtn;
    // The step numbers set the order of work: file is stored at 1 and loaded at 2, a non-empty
    // labelID at 4 is applied after the plain label of 3, and the listener is taken at 8, once its
    // name and the editor mode are set.
    static const auto schema =
        ComponentSchemaOf<HxRadioBtn>("HxRadioBtn", &HxButton::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxRadioBtn>(); })
            .property("selected", &R::selected, [](R& r, const Value& v) { r.setSelected(v.toBool()); })
            .property("groupName", &R::groupName, [](R& r, const Value& v) {
                r.setGroupName(platform::ValueTraits<std::string>::from(v));
            })
            // the element: its attributes in the order of the layout export, read at the steps numbered
            .attribute("lable", AttributeKind::Text, &R::lable, 3,
                       [](R& r, const Value& v, const LayoutContext& c) {
                           r.setLable(ElementSteps::translated(c.element, "labelID", v.toString()));
                       })
            .attribute("labelID", AttributeKind::Text, &R::labelID, 4,
                       [](R& r, const Value& v) {
                           if (const auto id = v.toString(); !id.empty()) r.setLabelID(id);
                       })
            .attribute("listener", AttributeKind::Text, &R::callbackName_, 6, &R::callbackName_)
            .attribute("group", AttributeKind::Text, &R::groupName, 5, [](R& r, const Value& v) { r.setGroupName(v.toString()); })
            .attribute("file", AttributeKind::Text, &R::data, 1, &R::data)
            .recordKey("skinId", AttributeKind::Text, &R::data)
            .step(2, [](R& r, const LayoutContext& c) { r.init(c.projPath + r.data.toString(), c.nameString); })
            .step(7, [](R& r, const LayoutContext& c) { r.editorMode_ = c.forEditor(); })
            .step(8, [](R& r, const LayoutContext& c) { r.takeListener(c, ElementSteps::ListenerOwner::RadioButton); });
    return schema;
}

}  // namespace halvern::bitmapui
