#pragma once

#include <climits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/display/InputTarget.h"

namespace platform {

// A display object with children, drawn in order (later ones on top). Adding a child that
// has another parent moves it. Bad indices, a child that is not ours, and adding an
// object to itself or to one of its descendants raise platform::Error.
class DisplayContainer : public InputTarget {
public:
    using Children = std::vector<std::shared_ptr<DisplayObject>>;

    DisplayContainer() = default;
    ~DisplayContainer() override;

    // Return the child added or removed.
    virtual std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
    // index 0..numChildren; for a child already here, moves it (setChildIndex).
    virtual std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
    virtual std::shared_ptr<DisplayObject> removeChild(const DisplayObject& child);
    virtual std::shared_ptr<DisplayObject> removeChildAt(int index);
    // Removes the children from begin to end, both included; end is clamped only when left
    // at its default.
    void removeChildren(int begin = 0, int end = INT_MAX);

    std::shared_ptr<DisplayObject> getChildAt(int index) const;
    int getChildIndex(const DisplayObject& child) const;
    void setChildIndex(const DisplayObject& child, int index);
    void swapChildren(const DisplayObject& a, const DisplayObject& b);
    void swapChildrenAt(int a, int b);
    // The object is this container or one of its descendants.
    bool contains(const DisplayObject* object) const;
    // The first child of that name, or null.
    std::shared_ptr<DisplayObject> getChildByName(std::string_view name) const;
    int numChildren() const { return static_cast<int>(children_.size()); }
    const Children& children() const { return children_; }

    // Whether the pointer can target the children; when false, a hit on any child targets
    // this container.
    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool enabled) { mouseChildren_ = enabled; }

    DisplayContainer* asContainer() override { return this; }

    static const MemberTable& classMembers();

protected:
    const MemberTable& members() const override { return classMembers(); }

private:
    const Children* childList() const override { return &children_; }
    static void forgetStage(DisplayObject& root);
    std::shared_ptr<DisplayObject> insert(std::shared_ptr<DisplayObject> child, int index);
    std::shared_ptr<DisplayObject> detach(int index);
    int indexOf(const DisplayObject& child) const;  // -1 when not a child
    void checkIndex(int index, int limit) const;
    int childIndexOrThrow(const DisplayObject& child) const;

    Children children_;
    bool mouseChildren_ = true;
};

}  // namespace platform
