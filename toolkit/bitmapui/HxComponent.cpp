#include "toolkit/bitmapui/HxComponent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Error.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/Stage.h"
#include "platform/io/NumberText.h"
#include "toolkit/bitmapui/CodeExport.h"
#include "toolkit/bitmapui/ComponentServices.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/bitmapui/ToolkitContext.h"
#include "toolkit/ui/ITipDisplayer.h"
#include "toolkit/ui/IUserInfoContainer.h"
#include "toolkit/util/StringUtil.h"

namespace halvern::bitmapui {

using platform::DisplayEvent;
using platform::Value;
using halvern::util::StringUtil;

namespace {

// Looked up on each call, so the services follow whichever context is current.
ComponentServices& shared() { return ToolkitContext::current().components(); }

}  // namespace

// The setting is read once, here; changing it later does not affect components that exist already.
// The listener calls unsetup virtually, so a derived class's own release runs too.
HxComponent::HxComponent() {
    if (HxStyle::settings().autoRelease)
        autoReleaseListener_ =
            addEventListener(DisplayEvent::REMOVED_FROM_STAGE, [this](platform::Event&) { unsetup(); });
}

HxComponent::~HxComponent() = default;

// --- toolkit-wide services

const std::shared_ptr<HxComponent>& HxComponent::me() {
    // A plain component made on first use, whose frame event drives the entry animations of the
    // others. Calling className on it would throw.
    auto& ticker = shared().ticker;
    if (!ticker) ticker = std::make_shared<HxComponent>();
    return ticker;
}

void HxComponent::addMoveList(const std::shared_ptr<HxComponent>& target) {
    if (!target) return;
    ComponentServices& s = shared();
    s.moveList.push_back(target);
    // One frame listener serves the whole list and starts with the first entry.
    if (s.moveTick.id() == 0)
        s.moveTick = platform::Subscription(
            me(), me()->addEventListener(DisplayEvent::ENTER_FRAME, [](platform::Event&) { onMoveTick(); }));
}

std::size_t HxComponent::moveListSize() { return shared().moveList.size(); }

void HxComponent::onMoveTick() {
    ComponentServices& s = shared();
    // Runs backwards, so that erasing an entry does not shift those still to be visited. Entries
    // whose component has been destroyed go as well.
    for (std::size_t i = s.moveList.size(); i-- > 0;) {
        const auto component = s.moveList[i].lock();
        if (!component || stepEntryAnimation(*component)) s.moveList.erase(s.moveList.begin() + i);
    }
    // The tick stops with the last entry; addMoveList subscribes again for the next one.
    if (s.moveList.empty()) s.moveTick.reset();
}

// One fifth of the remaining way per tick, snapping when close. True when the component
// had already settled, so that it leaves the list.
bool HxComponent::stepEntryAnimation(HxComponent& c) {
    // The check for having settled comes first, so a component that snaps into place in this tick
    // leaves the list in the next. The test needs both coordinates, though a move changes one: a
    // component sliding in along x must already have y equal to startY.
    const int action = c.moveAction_;
    if (action == MOVE_ALPHA) {
        if (c.alpha() == 1) return true;
    } else if (c.x() == c.startX && c.y() == c.startY) {
        return true;
    }
    switch (action) {
    case MOVE_LEFT: {
        // Comes in from smaller x. From 0 towards 100 the steps give 20, 36, 48.8 and so on; a
        // fifth of the rest would never quite arrive, so anything above 99 becomes exactly 100.
        double x = c.x() + (c.startX - c.x()) / 5;
        if (std::ceil(x) >= c.startX) x = c.startX;
        c.setX(x);
        break;
    }
    case MOVE_RIGHT: {
        // The mirror case, from larger x: 200 towards 100 gives 180, then 164, and anything below
        // 101 snaps to 100.
        double x = c.x() - (c.x() - c.startX) / 5;
        if (std::floor(x) <= c.startX) x = c.startX;
        c.setX(x);
        break;
    }
    case MOVE_UP: {
        double y = c.y() + (c.startY - c.y()) / 5;
        if (std::ceil(y) >= c.startY) y = c.startY;
        c.setY(y);
        break;
    }
    case MOVE_DOWN: {
        double y = c.y() - (c.y() - c.startY) / 5;
        if (std::floor(y) <= c.startY) y = c.startY;
        c.setY(y);
        break;
    }
    case MOVE_ALPHA: {
        double a = c.alpha() + (1 - c.alpha()) / 5;
        // The settled check compares with exactly 1, so the last hundredth is skipped.
        if (std::abs(1 - a) <= 0.01) a = 1;
        c.setAlpha(a);
        break;
    }
    default: break;
    }
    return false;
}

void HxComponent::setTipDisplayer(std::shared_ptr<ui::ITipDisplayer> displayer) {
    shared().tipDisplayer = std::move(displayer);
}
const std::shared_ptr<ui::ITipDisplayer>& HxComponent::tipDisplayer() { return shared().tipDisplayer; }
void HxComponent::setCmdCaller(std::shared_ptr<platform::Object> caller) { shared().cmdCaller = std::move(caller); }
const std::shared_ptr<platform::Object>& HxComponent::cmdCaller() { return shared().cmdCaller; }
const std::shared_ptr<ui::IUserInfoContainer>& HxComponent::proBindingSource() {
    return shared().proBindingSource;
}
void HxComponent::setProBindingSource(std::shared_ptr<ui::IUserInfoContainer> source) {
    shared().proBindingSource = std::move(source);
}
// Returns the stored string itself, so a caller can assign through it.
std::string& HxComponent::defaultNamespace() { return shared().defaultNamespace; }
const std::string& HxComponent::projectPath() { return shared().projectPath; }
void HxComponent::setProjectPath(std::string path) { shared().projectPath = std::move(path); }

// --- the class's declaration

const ComponentSchema& HxComponent::classSchema() {
    static const auto schema =
        ComponentSchemaOf<HxComponent>("HxComponent", nullptr, &platform::DrawingContainer::classMembers())
            .property("moveAction", &HxComponent::moveAction, &HxComponent::setMoveAction)
            .field("startX", &HxComponent::startX)
            .field("startY", &HxComponent::startY)
            .getter("relx", &HxComponent::relx)
            .getter("rely", &HxComponent::rely)
            .getter("trueWidth", &HxComponent::trueWidth)
            .getter("trueHeight", &HxComponent::trueHeight)
            .field("data", &HxComponent::data)
            .method("setSize", [](HxComponent& c, const platform::ValueList& a) {
                c.setSize(a.size() > 0 ? platform::NumberText::toUint32(a[0].toNumber()) : 0,
                          a.size() > 1 ? platform::NumberText::toUint32(a[1].toNumber()) : 0);
            })
            .method("setRelPos", &HxComponent::setRelPos)
            .method("add2Me", &HxComponent::add2Me)
            .method("show", &HxComponent::show)
            .method("unsetup", &HxComponent::unsetup)
            .method("closeAutoDispose", &HxComponent::closeAutoDispose)
            .method("parseToXML", &HxComponent::parseToXML)
            .editorField("$canEdit", &HxComponent::canEdit_)
            // the common attributes of every element, in the order of the exports; the
            // layout reader reads them itself, around the element's own steps
            .attribute("name", AttributeKind::Text, [](const HxComponent& c) { return c.name(); })
            .attribute("relx", AttributeKind::Text, &HxComponent::relx)
            .attribute("rely", AttributeKind::Text, &HxComponent::rely)
            .attribute("x", AttributeKind::Number, [](const HxComponent& c) { return c.x(); })
            .attribute("y", AttributeKind::Number, [](const HxComponent& c) { return c.y(); })
            .attribute("moveAction", AttributeKind::Int32, &HxComponent::moveAction);
    return schema;
}

const ComponentSchema& HxComponent::schema() const { return classSchema(); }

const platform::MemberTable& HxComponent::members() const { return schema().members(); }

// A class that does not override schema() would report the base's name; this makes that an error
// as soon as the name is used.
std::string HxComponent::className() const {
    const std::string& name = schema().className();
    if (name == "HxComponent") throw platform::Error("[HxComponent] 子类必须覆盖get className方法！");
    return name;
}

bool HxComponent::isSameClass(const HxComponent* other) const {
    return other != nullptr && other->className() == className();
}

// --- placement

void HxComponent::setRelPos(const std::string& relx, const std::string& rely, bool isAutoFix) {
    // Two empty texts leave the earlier relative position in force.
    if (relx.empty() && rely.empty()) return;
    relx_ = relx;
    rely_ = rely;
    // Without a parent there is nothing to measure against, but the texts are already stored and
    // will be exported.
    if (!parent()) return;
    double spanX = 0, spanY = 0;
    if (isAutoFix) {
        const platform::Stage* shown = stage() ? stage() : platform::Stage::current();
        if (!shown) return;
        // Measured by the bounds of what is on the stage, not by the size of the stage.
        const platform::Rect content = shown->getBounds(shown);
        spanX = content.width;
        spanY = content.height;
    } else {
        spanX = parent()->width();
        spanY = parent()->height();
    }
    // Empty text becomes NaN, which leaves that axis where it is. Otherwise "0.5" in a parent 801
    // wide gives 400, since the result is rounded down.
    const auto fraction = [](const std::string& text) {
        return text.empty() ? std::nan("") : platform::NumberText::toNumber(text);
    };
    if (const double fx = fraction(relx); !std::isnan(fx)) setX(std::floor(fx * spanX));
    if (const double fy = fraction(rely); !std::isnan(fy)) setY(std::floor(fy * spanY));
}

void HxComponent::add2Me() {
    // With a parent the siblings are taken over at once; otherwise this waits, once, for the
    // component to reach the stage.
    if (parent()) {
        adoptSiblings();
        return;
    }
    if (adoptionListener_ == 0)
        adoptionListener_ =
            addEventListener(DisplayEvent::ADDED_TO_STAGE, [this](platform::Event&) { onAddedForAdoption(); });
}

void HxComponent::onAddedForAdoption() {
    removeEventListener(adoptionListener_);
    adoptionListener_ = 0;
    if (parent()) adoptSiblings();
}

void HxComponent::adoptSiblings() {
    const double left = x(), top = y(), right = x() + width_, bottom = y() + height_;
    // Gathered first and moved afterwards, because addChild takes a sibling out of the very list
    // being walked.
    std::vector<std::shared_ptr<platform::DisplayObject>> adopted;  // top-most first
    const auto& siblings = parent()->children();
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        const auto& child = *it;
        if (child.get() == this) continue;
        // What counts is the sibling's x and y, against the size that was set. The right and
        // bottom edges are outside: at x 100 and width 200, a sibling at 299 is taken and one at
        // 300 is not. With a width or height of 0 nothing is taken.
        if (child->x() >= left && child->x() < right && child->y() >= top && child->y() < bottom)
            adopted.push_back(child);
    }
    // Walked in reverse, lowest first, so the stacking order survives. Positions become relative
    // to this component: a sibling at (130, 90) in a component at (100, 50) moves to (30, 40).
    for (auto it = adopted.rbegin(); it != adopted.rend(); ++it) {
        (*it)->setX((*it)->x() - x());
        (*it)->setY((*it)->y() - y());
        addChild(*it);
    }
}

// --- size and skins

void HxComponent::setup(ResourceList resource) { resource_ = std::move(resource); }

// A size that changes nothing over the pieces last drawn draws nothing: a frame-by-frame
// layout would otherwise repaint, and damage, the same picture on every tick.
void HxComponent::setSize(std::uint32_t w, std::uint32_t h) {
    if (drawnAsIs(w, h)) return;
    width_ = w;
    height_ = h;
    if (!resource_) return;
    draw();
    SizedDraw drawn{width_, height_, {}};
    if (resource_)
        for (const auto& piece : *resource_) drawn.pieces.push_back(piece.get());
    sizedDraw_ = std::move(drawn);
}

bool HxComponent::drawnAsIs(std::uint32_t w, std::uint32_t h) const {
    if (!sizedDraw_ || !resource_ || invalidatePending()) return false;
    if (w != width_ || h != height_ || width_ != sizedDraw_->width || height_ != sizedDraw_->height) return false;
    const auto& pieces = sizedDraw_->pieces;
    return std::equal(pieces.begin(), pieces.end(), resource_->begin(), resource_->end(),
                      [](const void* drawn, const auto& piece) { return drawn == piece.get(); });
}

// Makes the component display only: neither it nor its children take mouse input.
void HxComponent::show() {
    setMouseEnabled(false);
    setMouseChildren(false);
}

void HxComponent::invalidate() {
    // Further calls before the next frame join the one already waiting, so several changes cost a
    // single draw.
    if (invalidateListener_ != 0) return;
    invalidateListener_ = addEventListener(DisplayEvent::ENTER_FRAME, [this](platform::Event&) { onInvalidate(); });
}

void HxComponent::onInvalidate() {
    // Taken off before drawing, so that an invalidate() made from within draw() books the next
    // frame instead of being dropped.
    removeEventListener(invalidateListener_);
    invalidateListener_ = 0;
    draw();
}

void HxComponent::draw() {
    // A size of 0 means the true size. It is stored once found, so later draws keep it until
    // setSize changes it.
    if (width_ == 0) width_ = trueWidth();
    if (height_ == 0) height_ = trueHeight();
    dispatch("resize");
}

// --- scripts

void HxComponent::runScript(const std::string& script) {
    const auto& caller = shared().cmdCaller;
    if (script.empty() || !caller) {
        platform::trace("[HxComponent] script is null or cmd_caller is not defined.");
        return;
    }
    // The first word names the function and the second holds its arguments, split at commas: "buy
    // 3,gold" calls buy with "3" and "gold". Arguments are passed as text, and further words are
    // ignored.
    const std::vector<std::string> words = StringUtil::splitAt(script, ' ');
    const std::string& function = words[0];
    try {
        // A name the receiver does not have, or one that holds a plain value, ends the script
        // without a log entry.
        if (!caller->has(function)) return;
        if (const Value held = caller->get(function); !held.isNull() && !held.isFunction()) return;
        platform::ValueList args;
        if (words.size() > 1) {
            const std::string& word = words[1];
            if (word.find(',') != std::string::npos)
                for (auto& part : StringUtil::splitAt(word, ',')) args.emplace_back(std::move(part));
            else
                args.emplace_back(word);
        }
        caller->call(function, args);
    } catch (const std::exception& e) {
        // A failing script is logged and goes no further, so it cannot break the event handling
        // that started it.
        platform::trace("[HxComponent] can not call  " + function + " " + e.what());
    }
}

// --- export

std::shared_ptr<HxComponent> HxComponent::clone() const { return nullptr; }

std::string HxComponent::publicXML() const { return schema().commonXml(*this); }

void HxComponent::publicJson(platform::ValueMap& record) const { schema().commonJson(*this, record); }

namespace {

// The schema whose element the component is written as: its own, or its nearest base's.
const ComponentSchema& exportingSchema(const ComponentSchema& own) {
    // A class that declares no element of its own is written as its nearest base that has one. The
    // walk stops at the root even if that has none.
    const ComponentSchema* s = &own;
    while (!s->hasElement() && s->base()) s = s->base();
    return *s;
}

}  // namespace

std::string HxComponent::parseToXML() const { return exportingSchema(schema()).xml(*this); }

platform::ValueMap HxComponent::parseToJson() const { return exportingSchema(schema()).json(*this); }

std::string HxComponent::exportBody() const {
    std::string out;
    // Children that are not components, such as a plain bitmap used for drawing, are left out.
    // Calling the virtual parseToXML lets each child write itself in its own way.
    for (const auto& child : children())
        if (const auto component = std::dynamic_pointer_cast<HxComponent>(child))
            out += component->parseToXML() + "\n";
    return out;
}

platform::ValueList HxComponent::exportList() const {
    platform::ValueList list;
    // Filters as exportBody does, so both exports hold the same children in the same order.
    for (const auto& child : children())
        if (const auto component = std::dynamic_pointer_cast<HxComponent>(child))
            list.emplace_back(component->parseToJson());
    return list;
}

// Both exports call className and so throw for a plain HxComponent; the listener code comes from
// the derived class.
platform::ValueMap HxComponent::getAs() const { return CodeExport::packageCode(className(), name(), listenerCode()); }
platform::ValueMap HxComponent::getTs() const { return CodeExport::namespaceCode(className(), name(), listenerCode()); }

// --- release

void HxComponent::closeAutoDispose() {
    // After this, leaving the stage no longer releases the component, and whoever holds it must
    // call unsetup.
    if (autoReleaseListener_ != 0) removeEventListener(autoReleaseListener_);
    autoReleaseListener_ = 0;
}

void HxComponent::unsetup() {
    // Takes the name from the schema, because className would throw for a plain HxComponent.
    platform::trace("【自动释放】: " + schema().className());
    if (invalidateListener_ != 0) removeEventListener(invalidateListener_);
    invalidateListener_ = 0;
    closeAutoDispose();
    // Without its resource the component no longer redraws in setSize. The ids above are back at
    // 0, so a second call finds nothing left to remove.
    resource_.reset();
}

}  // namespace halvern::bitmapui
