/*
 * Keeps an ordered list of children together with the parent and stage pointers that must agree
 * with it. Additions end in insert() and removals in detach(); reordering goes through
 * setChildIndex() or swapChildrenAt() and sends no notifications. Listeners run in the middle of
 * insert() and detach() and may change the tree, so both look again at parent, stage and index
 * after each round of notifications. Damage is noted while the object is on the stage, since
 * without a stage nothing is recorded.
 */
#include "platform/display/DisplayContainer.h"

#include <algorithm>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Event.h"
#include "platform/core/MemberTable.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {

// The subtree, parent before children, held so that listeners cannot free it midway.
void collectSubtree(const std::shared_ptr<DisplayObject>& root,
                    std::vector<std::shared_ptr<DisplayObject>>& out) {
    out.push_back(root);
    if (const auto* children = root->childObjects()) {
        for (const auto& child : *children) collectSubtree(child, out);
    }
}

// Sent only when someone on its way (capture included) listens: a tree being built mostly
// has nobody.
void notify(DisplayObject& object, const char* type, bool bubbles) {
    bool heard = false;
    for (const DisplayObject* o = &object; o && !heard; o = o->parent()) heard = o->hasEventListener(type);
    if (!heard) return;
    Event event(type, bubbles);
    object.dispatchEvent(event);
}

}  // namespace

// Every object below root that still knows a stage forgets it (the stage may be going).
void DisplayContainer::forgetStage(DisplayObject& root) {
    // With false, leaveStage() only clears the pointer and does not reach into the stage's
    // pendingDamage_.
    root.leaveStage(false);
    if (const auto* children = root.childObjects())
        for (const auto& child : *children)
            if (child->stage_) forgetStage(*child);
}

DisplayContainer::~DisplayContainer() {
    // Children that outlive us (held elsewhere) must not point back at us or our stage. A
    // subtree off the stage has nothing below that knows one, so a tree going as a whole
    // is walked once, not once more at every level.
    for (const auto& child : children_) {
        child->parent_ = nullptr;
        if (child->stage_) forgetStage(*child);
    }
}

std::shared_ptr<DisplayObject> DisplayContainer::addChild(std::shared_ptr<DisplayObject> child) {
    return insert(std::move(child), numChildren());
}

std::shared_ptr<DisplayObject> DisplayContainer::addChildAt(std::shared_ptr<DisplayObject> child,
                                                                  int index) {
    // The limit is one past the last child, so an index equal to numChildren() appends.
    checkIndex(index, numChildren());
    return insert(std::move(child), index);
}

std::shared_ptr<DisplayObject> DisplayContainer::removeChild(const DisplayObject& child) {
    return detach(childIndexOrThrow(child));
}

std::shared_ptr<DisplayObject> DisplayContainer::removeChildAt(int index) {
    // On an empty container the limit is -1, so every index throws.
    checkIndex(index, numChildren() - 1);
    return detach(index);
}

void DisplayContainer::removeChildren(int begin, int end) {
    int count = numChildren();
    if (end == INT_MAX) end = count - 1;
    // With the default arguments an empty container gives end = -1; that is a request with nothing
    // to do, not a bad range.
    if (count == 0 && begin == 0 && end == -1) return;
    if (begin < 0 || end < begin || end >= count)
        throw Error("removeChildren: the range " + std::to_string(begin) + ".." + std::to_string(end) +
                    " does not lie within 0.." + std::to_string(count - 1));
    // A copy that holds references, because every detach() shifts the indices and listeners may
    // drop children. With begin 1 and end 3 it holds children 1, 2 and 3; the + 1 turns the
    // inclusive end into an iterator end.
    Children leaving(children_.begin() + begin, children_.begin() + end + 1);
    for (const auto& child : leaving) {
        // Listeners of an earlier removal may have moved this one already.
        int index = indexOf(*child);
        if (index >= 0) detach(index);
    }
}

std::shared_ptr<DisplayObject> DisplayContainer::getChildAt(int index) const {
    checkIndex(index, numChildren() - 1);
    return children_[static_cast<size_t>(index)];
}

int DisplayContainer::getChildIndex(const DisplayObject& child) const {
    return childIndexOrThrow(child);
}

void DisplayContainer::setChildIndex(const DisplayObject& child, int index) {
    int from = childIndexOrThrow(child);
    checkIndex(index, numChildren() - 1);
    if (from == index) return;
    auto moving = children_[static_cast<size_t>(from)];
    moving->noteDamage();
    // Raises this container's tree revision and those of its ancestors, so that bounds kept under
    // the old revision are measured again.
    treeChanged(true);
    children_.erase(children_.begin() + from);
    // The index counts in the final order: moving A from 0 to 2 in A B C D leaves B C D, then B C
    // A D.
    children_.insert(children_.begin() + index, std::move(moving));
}

void DisplayContainer::swapChildren(const DisplayObject& a, const DisplayObject& b) {
    swapChildrenAt(childIndexOrThrow(a), childIndexOrThrow(b));
}

void DisplayContainer::swapChildrenAt(int a, int b) {
    checkIndex(a, numChildren() - 1);
    checkIndex(b, numChildren() - 1);
    if (a == b) return;
    children_[static_cast<size_t>(a)]->noteDamage();
    children_[static_cast<size_t>(b)]->noteDamage();
    treeChanged(true);
    std::swap(children_[static_cast<size_t>(a)], children_[static_cast<size_t>(b)]);
}

bool DisplayContainer::contains(const DisplayObject* object) const {
    for (const DisplayObject* o = object; o; o = o->parent()) {
        if (o == this) return true;
    }
    return false;
}

std::shared_ptr<DisplayObject> DisplayContainer::getChildByName(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name() == name) return child;
    }
    return nullptr;
}

std::shared_ptr<DisplayObject> DisplayContainer::insert(std::shared_ptr<DisplayObject> child, int index) {
    if (!child) throw Error("addChild: the child is null");
    if (child.get() == this) throw Error("addChild: an object cannot be added as a child of itself");
    // A stage is recognised by being its own stage_.
    if (child->stage_ == child.get()) throw Error("addChild: a stage cannot be added as a child");
    // A cycle would make the walks along parent_ endless.
    if (auto* container = child->asContainer(); container && container->contains(this))
        throw Error("addChild: an object cannot be added to one of its own descendants");

    if (child->parent_ == this) {
        // addChild() passes numChildren(), one past the last place: with three children, 3 becomes
        // 2 and the child moves to the top.
        setChildIndex(*child, std::min(index, numChildren() - 1));
        return child;
    }
    if (child->parent_) {
        child->parent_->removeChild(*child);
        if (child->parent_) return child;  // a removal listener placed it elsewhere
    }
    // Removal listeners may have shrunk this list since the index was checked: a wanted 4 with two
    // children left becomes 2.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    treeChanged(true);
    notify(*child, DisplayEvent::ADDED, true);

    Stage* stage = stage_;
    // The stage is read only after the "added" listeners have run, as they may have taken the
    // child away or moved this container.
    if (stage && child->parent_ == this) {
        std::vector<std::shared_ptr<DisplayObject>> subtree;
        collectSubtree(child, subtree);
        // The whole subtree gets its stage before any listener runs, so a listener on the parent
        // already finds its descendants on stage. noteDamage() needs the pointer too.
        for (const auto& object : subtree) object->stage_ = stage;
        child->noteDamage();
        for (const auto& object : subtree) {
            if (object->stage_ == stage) notify(*object, DisplayEvent::ADDED_TO_STAGE, false);
        }
    }
    return child;
}

std::shared_ptr<DisplayObject> DisplayContainer::detach(int index) {
    auto child = children_[static_cast<size_t>(index)];
    // The removal notifications go out while the child is still in place.
    notify(*child, DisplayEvent::REMOVED, true);
    Stage* stage = stage_;
    std::vector<std::shared_ptr<DisplayObject>> subtree;
    // A "removed" listener may already have given the child another parent, which leaves no stage
    // notifications to send from here.
    if (stage && child->parent_ == this) {
        collectSubtree(child, subtree);
        for (const auto& object : subtree) {
            if (object->stage_ == stage) notify(*object, DisplayEvent::REMOVED_FROM_STAGE, false);
        }
        if (child->parent_ == this) stage->subtreeLeaving(*child);
    }
    // The index passed in may be stale: if a listener removed child 0 while child 2 was being
    // detached, it now sits at 1.
    int now = indexOf(*child);
    if (now < 0) return child;  // a listener moved it already
    // Must come before the erase and before leaveStage(), while the object still has its place and
    // its stage.
    child->noteDamage();
    treeChanged(true);
    children_.erase(children_.begin() + now);
    child->parent_ = nullptr;
    // Collected afresh, since listeners may have added or removed descendants. leaveStage(true)
    // also takes each one out of the stage's set of raw pointers, where noteDamage() has just put
    // the child.
    subtree.clear();
    collectSubtree(child, subtree);
    for (const auto& object : subtree) object->leaveStage(true);
    return child;
}

int DisplayContainer::indexOf(const DisplayObject& child) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == &child) return static_cast<int>(i);
    }
    return -1;
}

void DisplayContainer::checkIndex(int index, int limit) const {
    if (index < 0 || index > limit)
        throw Error("child index " + std::to_string(index) + " is out of range 0.." + std::to_string(limit));
}

int DisplayContainer::childIndexOrThrow(const DisplayObject& child) const {
    int index = indexOf(child);
    if (index < 0) throw Error("the object is not a child of this container");
    return index;
}

const MemberTable& DisplayContainer::classMembers() {
    using C = DisplayContainer;
    static const auto table =
        MemberTableOf<C>("DisplayContainer", &InputTarget::classMembers())
            .getter("numChildren", [](const C& o) { return o.numChildren(); })
            .property("mouseChildren", [](const C& o) { return o.mouseChildren(); },
                      [](C& o, const Value& v) { o.setMouseChildren(v.toBool()); })
            .method("addChild", [](C& o, const ValueList& args) -> Value {
                // An argument that is no display object becomes null, which insert() rejects with
                // an Error. removeChild takes a reference, so its null check has to happen in the
                // lambda.
                auto child = args.empty() ? nullptr : args[0].as<DisplayObject>();
                return o.addChild(child);
            })
            .method("removeChild", [](C& o, const ValueList& args) -> Value {
                auto child = args.empty() ? nullptr : args[0].as<DisplayObject>();
                if (!child) throw Error("removeChild: the child is null");
                return o.removeChild(*child);
            });
    return table;
}

}  // namespace platform
