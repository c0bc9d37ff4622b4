#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

class Object;

// The named members of one class: properties (get, and set when writable) and methods.
// A table points at its base class's table, so lookups find inherited members; a class
// declares its own members once, in one place, and every named access goes through it.
class MemberTable {
public:
    using Getter = std::function<Value(const Object&)>;
    using Setter = std::function<void(Object&, const Value&)>;
    using Method = std::function<Value(Object&, const ValueList&)>;

    struct Member {
        Getter get;   // empty for a method
        Setter set;   // empty for read-only properties and methods
        Method call;  // empty for a property
    };

    explicit MemberTable(std::string className, const MemberTable* base = nullptr)
        : className_(std::move(className)), base_(base) {}

    const std::string& className() const { return className_; }
    const MemberTable* base() const { return base_; }

    // This class's member or the nearest base class's; null when none has it.
    const Member* find(std::string_view name) const;
    // Names of every member, this class's and its bases', each once.
    std::vector<std::string> names() const;

    void add(std::string name, Member member) { members_[std::move(name)] = std::move(member); }

private:
    std::string className_;
    const MemberTable* base_;
    std::map<std::string, Member, std::less<>> members_;
};

// Builder of a class's table with typed accessors:
//
//   const platform::MemberTable& Foo::classMembers() {
//       static const auto table = platform::MemberTableOf<Foo>("Foo", &Base::classMembers())
//           .field("_realWidth", &Foo::realWidth_)
//           .property("label", [](const Foo& f) { return f.label(); },
//                              [](Foo& f, const Value& v) { f.setLabel(v.toString()); })
//           .method("drawBg", [](Foo& f, const ValueList&) { f.drawBg(); });
//       return table;
//   }
template <class T>
class MemberTableOf : public MemberTable {
public:
    explicit MemberTableOf(std::string className, const MemberTable* base = nullptr)
        : MemberTable(std::move(className), base) {}

    // A data member read and written through ValueTraits.
    template <class M>
    MemberTableOf&& field(std::string name, M T::*member) && {
        add(std::move(name),
            Member{[member](const Object& o) { return ValueTraits<M>::to(self(o).*member); },
                   [member](Object& o, const Value& v) { self(o).*member = ValueTraits<M>::from(v); },
                   {}});
        return std::move(*this);
    }

    // A read-only property; get(const T&) returns anything a Value can be made from.
    template <class G>
    MemberTableOf&& getter(std::string name, G get) && {
        add(std::move(name), Member{[get](const Object& o) { return Value(get(self(o))); }, {}, {}});
        return std::move(*this);
    }

    // A read-write property; set(T&, const Value&).
    template <class G, class S>
    MemberTableOf&& property(std::string name, G get, S set) && {
        add(std::move(name), Member{[get](const Object& o) { return Value(get(self(o))); },
                                    [set](Object& o, const Value& v) { set(self(o), v); }, {}});
        return std::move(*this);
    }

    // A method; fn(T&, const ValueList&) returns a Value or nothing.
    template <class F>
    MemberTableOf&& method(std::string name, F fn) && {
        add(std::move(name), Member{{}, {}, [fn](Object& o, const ValueList& args) -> Value {
                                        if constexpr (std::is_void_v<decltype(fn(self(o), args))>) {
                                            fn(self(o), args);
                                            return Value();
                                        } else {
                                            return Value(fn(self(o), args));
                                        }
                                    }});
        return std::move(*this);
    }

private:
    static T& self(Object& o) { return static_cast<T&>(o); }
    static const T& self(const Object& o) { return static_cast<const T&>(o); }
};

}  // namespace platform
