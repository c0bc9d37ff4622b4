#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

class Object;
class Value;

using Bytes = std::vector<std::uint8_t>;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value, std::less<>>;
using Function = std::function<Value(const ValueList&)>;

// A dynamic value: null, bool, number, string, bytes, list, map, object or function.
// Lists, maps, bytes, objects and functions are references, as in the scripting languages
// this system talks to: copies of a Value share them, and equality compares identity.
// Numbers are doubles; strings are UTF-8.
class Value {
public:
    enum class Type { Null, Bool, Number, String, Bytes, List, Map, Object, Function };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(int n) : data_(static_cast<double>(n)) {}
    Value(unsigned n) : data_(static_cast<double>(n)) {}
    Value(long n) : data_(static_cast<double>(n)) {}
    Value(long long n) : data_(static_cast<double>(n)) {}
    Value(unsigned long n) : data_(static_cast<double>(n)) {}
    Value(double n) : data_(n) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(Bytes bytes);
    Value(ValueList list);
    Value(ValueMap map);
    Value(Function fn);
    // Any callable taking the argument list, so that a plain lambda needs no wrapping in
    // Function (and a capture-less one is not mistaken for a bool). A callable returning
    // nothing gives null.
    template <class F>
        requires(std::is_invocable_v<F&, const ValueList&> &&
                 !std::is_same_v<std::decay_t<F>, Function> && !std::is_same_v<std::decay_t<F>, Value>)
    Value(F fn) : Value(wrapCallable(std::move(fn))) {}
    Value(std::shared_ptr<Object> object);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> object) : Value(std::static_pointer_cast<Object>(std::move(object))) {}

    static Value list() { return Value(ValueList{}); }  // a new empty list
    static Value map() { return Value(ValueMap{}); }    // a new empty map

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isList() const { return type() == Type::List; }
    bool isMap() const { return type() == Type::Map; }
    bool isObject() const { return type() == Type::Object; }
    bool isFunction() const { return type() == Type::Function; }

    // Strict access: throws Error when the value has another type.
    bool asBool() const;
    double asNumber() const;
    const std::string& asString() const;
    Bytes& asBytes() const;
    ValueList& asList() const;
    ValueMap& asMap() const;
    const std::shared_ptr<Object>& asObject() const;
    const Function& asFunction() const;

    // The object as a T, or null when it is not one.
    template <class T>
    std::shared_ptr<T> as() const {
        if (!isObject()) return nullptr;
        return std::dynamic_pointer_cast<T>(asObject());
    }

    // Loose conversions, as a script would make them: null and "" are false, numbers
    // read from strings ("12", "0x1F"), anything prints as a string ("null", "true", "1.5").
    bool toBool() const;
    double toNumber() const;
    int toInt() const;  // truncated toward zero; NaN and out of range give 0
    std::string toString() const;

    // Map member, or null when absent or not a map.
    Value get(std::string_view key) const;
    // Sets a map member; throws Error when this is not a map.
    void set(std::string_view key, Value value) const;
    bool has(std::string_view key) const;

    // Calls a function value; throws Error when this is not a function.
    Value call(const ValueList& args = {}) const;

    // Scalars compare by value, everything else by identity.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    template <class F>
    static Function wrapCallable(F fn) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, const ValueList&>>) {
            return [fn = std::move(fn)](const ValueList& args) mutable {
                fn(args);
                return Value();
            };
        } else {
            return Function(std::move(fn));
        }
    }

    using Data = std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Bytes>,
                              std::shared_ptr<ValueList>, std::shared_ptr<ValueMap>,
                              std::shared_ptr<Object>, std::shared_ptr<Function>>;
    Data data_;
};

// Conversion of plain C++ types to and from Value, used by MemberTable's typed fields.
template <class T>
struct ValueTraits;

template <>
struct ValueTraits<Value> {
    static Value to(const Value& v) { return v; }
    static Value from(const Value& v) { return v; }
};
template <>
struct ValueTraits<bool> {
    static Value to(bool v) { return v; }
    static bool from(const Value& v) { return v.toBool(); }
};
template <>
struct ValueTraits<std::string> {
    static Value to(const std::string& v) { return v; }
    static std::string from(const Value& v) { return v.isNull() ? std::string() : v.toString(); }
};
template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct ValueTraits<T> {
    static Value to(T v) { return static_cast<double>(v); }
    static T from(const Value& v) {
        if constexpr (std::is_integral_v<T>) return static_cast<T>(v.toInt());
        else return static_cast<T>(v.toNumber());
    }
};
template <class T>
    requires std::is_base_of_v<Object, T>
struct ValueTraits<std::shared_ptr<T>> {
    static Value to(const std::shared_ptr<T>& v) { return v ? Value(v) : Value(); }
    static std::shared_ptr<T> from(const Value& v) { return v.as<T>(); }
};

}  // namespace platform
