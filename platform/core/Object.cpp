/*
 * Resolves a name in a fixed order: first the class's member table with its bases, then the
 * object's own slots. A declared member therefore hides a slot of the same name, and set() reaches
 * the slots only for undeclared names on a dynamic object.
 */
#include "platform/core/Object.h"

#include "platform/core/Error.h"
#include "platform/core/MemberTable.h"

namespace platform {

const MemberTable& Object::classMembers() {
    // Built on first use, so a derived class's table can take its address whatever the order of
    // static initialization.
    static const MemberTable table("Object");
    return table;
}

std::string Object::className() const { return members().className(); }

bool Object::has(std::string_view name) const {
    return members().find(name) != nullptr || slots_.find(name) != slots_.end();
}

bool Object::hasField(std::string_view name) const {
    if (const auto* member = members().find(name)) return member->field;
    return slots_.find(name) != slots_.end();
}

Value Object::get(std::string_view name) const {
    // A declared method has no getter and reads as null, although has() reports it.
    if (const auto* member = members().find(name)) return member->get ? member->get(*this) : Value();
    const auto slot = slots_.find(name);
    return slot == slots_.end() ? Value() : slot->second;
}

void Object::set(std::string_view name, const Value& value) {
    if (const auto* member = members().find(name)) {
        if (!member->set) throw Error(className() + "." + std::string(name) + " is read-only");
        member->set(*this, value);
        return;
    }
    if (!dynamic()) throw Error(className() + " has no member " + std::string(name));
    const auto slot = slots_.find(name);
    if (slot != slots_.end()) slot->second = value;
    else slots_.emplace(std::string(name), value);
}

Value Object::call(std::string_view name, const ValueList& args) {
    if (const auto* member = members().find(name)) {
        if (member->call) return member->call(*this, args);
        // A property may hold a function: its value is read into a local, which keeps the function
        // alive during the call, and the object itself is not passed along.
        if (member->get) {
            const Value held = member->get(*this);
            if (held.isFunction()) return held.call(args);
        }
        throw Error(className() + "." + std::string(name) + " is not a function");
    }
    const auto slot = slots_.find(name);
    if (slot == slots_.end()) throw Error(className() + " has no method " + std::string(name));
    // A copy: the function may replace its own slot while it runs.
    const Value held = slot->second;
    if (!held.isFunction()) throw Error(className() + "." + std::string(name) + " is not a function");
    return held.call(args);
}

std::vector<std::string> Object::memberNames() const {
    std::vector<std::string> names = members().names();
    // names() has already listed the declared members, so only undeclared slots are added.
    for (const auto& [name, value] : slots_)
        if (!members().find(name)) names.push_back(name);
    return names;
}

}  // namespace platform
