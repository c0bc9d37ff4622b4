#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

class MemberTable;

// Something whose members can be reached by name: the layout reader's field binding, a
// module's root object, the launcher's bridge, scripts calling a command caller.
// A class publishes its members through a MemberTable (see MemberTable.h) by overriding
// members(); a dynamic object also keeps names it does not declare as plain slots.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // The class's name as the system knows it ("HxButton"): the member table's name.
    virtual std::string className() const;

    virtual bool has(std::string_view name) const;
    // A data slot of that name: a declared field or a dynamic object's own slot, not a
    // computed property or a method.
    bool hasField(std::string_view name) const;
    // The member's value; null when there is no such member (or it is a method).
    virtual Value get(std::string_view name) const;
    // Throws Error when the member is read-only, or absent on an object that is not dynamic.
    virtual void set(std::string_view name, const Value& value);
    // Calls a method, or a property holding a function; throws Error when there is none.
    virtual Value call(std::string_view name, const ValueList& args = {});

    // Every declared member and dynamic slot.
    std::vector<std::string> memberNames() const;

    // The members every Object has (none); derived classes name it as their base table.
    static const MemberTable& classMembers();

protected:
    virtual const MemberTable& members() const { return classMembers(); }
    // A dynamic object accepts unknown names in set() and keeps them.
    virtual bool dynamic() const { return false; }

private:
    ValueMap slots_;
};

}  // namespace platform
