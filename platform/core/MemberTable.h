#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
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
        bool field = false;  // a plain data member, as opposed to a computed property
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

namespace member_access {

// The parameter and result types of a member function pointer.
template <class F>
struct MemberFunction;
template <class R, class C, class... A>
struct MemberFunction<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<std::remove_cvref_t<A>...>;
};
template <class R, class C, class... A>
struct MemberFunction<R (C::*)(A...) const> : MemberFunction<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MemberFunction<R (C::*)(A...) noexcept> : MemberFunction<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MemberFunction<R (C::*)(A...) const noexcept> : MemberFunction<R (C::*)(A...)> {};

// Calls a member function with the listed values converted to its parameter types; a
// value the caller left out arrives as null (so "", 0 or false).
template <class T, class F, std::size_t... I>
decltype(auto) callWith(T& self, F fn, const ValueList& args, std::index_sequence<I...>) {
    using Args = typename MemberFunction<F>::Args;
    return std::invoke(fn, self,
                       ValueTraits<std::tuple_element_t<I, Args>>::from(I < args.size() ? args[I] : Value())...);
}

// The accessors below take either a callable on T (get(const T&), set(T&, const Value&),
// fn(T&, const ValueList&)) or a pointer to a member of T or of one of its bases
// (&Foo::label, &Foo::setLabel, &Foo::redraw), whose values pass through ValueTraits.
template <class T, class M, class C>
MemberTable::Member field(M C::*member) {
    return {[member](const Object& o) { return ValueTraits<M>::to(static_cast<const T&>(o).*member); },
            [member](Object& o, const Value& v) { static_cast<T&>(o).*member = ValueTraits<M>::from(v); },
            {},
            true};
}

template <class T, class G>
MemberTable::Getter getter(G get) {
    return [get](const Object& o) { return Value(std::invoke(get, static_cast<const T&>(o))); };
}

template <class T, class S>
MemberTable::Setter setter(S set) {
    if constexpr (std::is_null_pointer_v<S>) {
        return {};
    } else if constexpr (std::is_member_function_pointer_v<S>) {
        return [set](Object& o, const Value& v) { callWith(static_cast<T&>(o), set, ValueList{v}, std::index_sequence<0>{}); };
    } else {
        return [set](Object& o, const Value& v) { set(static_cast<T&>(o), v); };
    }
}

template <class T, class F>
MemberTable::Method method(F fn) {
    return [fn](Object& o, const ValueList& args) -> Value {
        T& self = static_cast<T&>(o);
        const auto call = [&]() -> decltype(auto) {
            if constexpr (std::is_member_function_pointer_v<F>) {
                using Args = typename MemberFunction<F>::Args;
                return callWith(self, fn, args, std::make_index_sequence<std::tuple_size_v<Args>>{});
            } else {
                return fn(self, args);
            }
        };
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return Value();
        } else {
            return Value(call());
        }
    };
}

}  // namespace member_access

// Builder of a class's table with typed accessors:
//
//   const platform::MemberTable& Foo::classMembers() {
//       static const auto table = platform::MemberTableOf<Foo>("Foo", &Base::classMembers())
//           .field("_realWidth", &Foo::realWidth_)
//           .property("label", &Foo::label, &Foo::setLabel)
//           .property("count", [](const Foo& f) { return f.count(); },
//                              [](Foo& f, const Value& v) { f.setCount(v.toInt()); })
//           .getter("trueWidth", &Foo::trueWidth)
//           .method("drawBg", &Foo::drawBg)        // arguments converted to its parameters
//           .method("find", [](Foo& f, const ValueList& args) { return f.find(args); });
//       return table;
//   }
//
// Member function pointers convert values through ValueTraits; a lambda is for members
// that need another conversion (a clamp, an optional argument, a different default).
template <class T>
class MemberTableOf : public MemberTable {
public:
    explicit MemberTableOf(std::string className, const MemberTable* base = nullptr)
        : MemberTable(std::move(className), base) {}

    // A data member read and written through ValueTraits.
    template <class M, class C>
    MemberTableOf&& field(std::string name, M C::*member) && {
        add(std::move(name), member_access::field<T>(member));
        return std::move(*this);
    }

    // A read-only property; get(const T&) or a const member function.
    template <class G>
    MemberTableOf&& getter(std::string name, G get) && {
        add(std::move(name), Member{member_access::getter<T>(get), {}, {}});
        return std::move(*this);
    }

    // A read-write property; set(T&, const Value&) or a member function of one parameter.
    template <class G, class S>
    MemberTableOf&& property(std::string name, G get, S set) && {
        add(std::move(name), Member{member_access::getter<T>(get), member_access::setter<T>(set), {}});
        return std::move(*this);
    }

    // A method; fn(T&, const ValueList&) or a member function, returning a Value or nothing.
    template <class F>
    MemberTableOf&& method(std::string name, F fn) && {
        add(std::move(name), Member{{}, {}, member_access::method<T>(fn)});
        return std::move(*this);
    }
};

}  // namespace platform
