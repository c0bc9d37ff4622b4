/*
 * Implements the dynamic value's strict accessors, loose conversions and map and call helpers. The
 * accessors check the type and throw on a mismatch; the conversions switch on the type first and
 * then go through the matching accessor, with text read by parseNumber and numbers printed by
 * formatNumber. Lists, maps, bytes and functions sit behind shared pointers, so a change made
 * through one copy shows in the others.
 */
#include "platform/core/Value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/Error.h"
#include "platform/core/Object.h"

namespace platform {

namespace {

const char* typeName(Value::Type type) {
    switch (type) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return "bool";
    case Value::Type::Number: return "number";
    case Value::Type::String: return "string";
    case Value::Type::Bytes: return "bytes";
    case Value::Type::List: return "list";
    case Value::Type::Map: return "map";
    case Value::Type::Object: return "object";
    case Value::Type::Function: return "function";
    }
    return "?";
}

[[noreturn]] void wrongType(Value::Type actual, Value::Type wanted) {
    throw Error(std::string("Value is ") + typeName(actual) + ", not " + typeName(wanted));
}

// The result is a view into the argument's characters and lasts only as long as they do. Text made
// up of blanks alone gives an empty view.
std::string_view trimmed(std::string_view s) {
    const char* space = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

// Accumulates in a double, so a long run of digits loses precision instead of wrapping round: "1F"
// gives 1 * 16 + 15 = 31. One bad digit makes the whole result NaN.
double parseHex(std::string_view digits) {
    if (digits.empty()) return std::numeric_limits<double>::quiet_NaN();
    double result = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::numeric_limits<double>::quiet_NaN();
        result = result * 16 + d;
    }
    return result;
}

// A number written as a script would: decimal or exponent form, "0x" hexadecimal,
// "Infinity"; surrounding blanks ignored, an empty text is 0, anything else NaN.
double parseNumber(std::string_view text) {
    std::string_view s = trimmed(text);
    // Tested before the sign is taken off, so blank text is 0 while a lone "+" or "-" ends up as
    // NaN.
    if (s.empty()) return 0;
    bool negative = false;
    // The sign is handled here because from_chars does not accept a leading "+"; it also lets
    // "-0x10" read as -16.
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double result;
    // A bare "0x" is too short for this branch; from_chars then stops at the "x" and the result is
    // NaN.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        result = parseHex(s.substr(2));
    } else if (s == "Infinity") {
        result = std::numeric_limits<double>::infinity();
    } else {
        if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.'))
            return std::numeric_limits<double>::quiet_NaN();  // refuses "inf", "nan", "-+1"
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), result);
        // The number must use up the whole text: "12px" stops at the "p" and gives NaN. An
        // out-of-range number still passes this test, since end lies past its last character.
        if (end != s.data() + s.size()) return std::numeric_limits<double>::quiet_NaN();
        if (ec == std::errc::result_out_of_range) {
            // from_chars leaves the value alone; strtod gives infinity or zero as due.
            result = std::strtod(std::string(s).c_str(), nullptr);
        } else if (ec != std::errc()) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    }
    return negative ? -result : result;
}

std::string formatNumber(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (n == 0) return "0";  // also -0
    // Large enough for both forms: a whole number below 1e21 has at most 21 digits, plus a sign
    // and the terminator.
    char buffer[64];
    if (std::trunc(n) == n && std::fabs(n) < 1e21) {
        std::snprintf(buffer, sizeof buffer, "%.0f", n);
        return buffer;
    }
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, so 0.1 prints as "0.1".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    std::string text(buffer, end);
    // "1e-07" reads back the same as "1e-7"; drop the exponent's padding.
    const auto e = text.find('e');
    if (e != std::string::npos) {
        std::size_t digits = e + 1;
        if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) ++digits;
        while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
    }
    return text;
}

// Lists being printed on this thread, so that a list holding itself prints as "".
thread_local std::vector<const ValueList*> listsInPrint;

// Nested lists come back here through toString(), so they print flat and null items print as
// nothing: [1, null, [2, 3]] gives "1,,2,3".
std::string joinList(const ValueList& list) {
    for (const ValueList* open : listsInPrint)
        if (open == &list) return {};
    listsInPrint.push_back(&list);
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += ',';
        if (!list[i].isNull()) text += list[i].toString();
    }
    // Only lists still being printed count as open, so one list held twice side by side prints
    // both times.
    listsInPrint.pop_back();
    return text;
}

}  // namespace

Value::Value(Bytes bytes) : data_(std::make_shared<Bytes>(std::move(bytes))) {}
Value::Value(ValueList list) : data_(std::make_shared<ValueList>(std::move(list))) {}
Value::Value(ValueMap map) : data_(std::make_shared<ValueMap>(std::move(map))) {}

// An empty function becomes a null value, so that isFunction() is not true for something that
// cannot be called.
Value::Value(Function fn) {
    if (fn) data_ = std::make_shared<Function>(std::move(fn));
}

// A null pointer becomes a null value, not an object value with nothing behind it.
Value::Value(std::shared_ptr<Object> object) {
    if (object) data_ = std::move(object);
}

bool Value::asBool() const {
    if (!isBool()) wrongType(type(), Type::Bool);
    return std::get<bool>(data_);
}

double Value::asNumber() const {
    if (!isNumber()) wrongType(type(), Type::Number);
    return std::get<double>(data_);
}

const std::string& Value::asString() const {
    if (!isString()) wrongType(type(), Type::String);
    return std::get<std::string>(data_);
}

// Const covers the pointer, not the shared content: the caller may change the bytes, and every
// copy of this value sees it. Lists and maps work the same way.
Bytes& Value::asBytes() const {
    if (!isBytes()) wrongType(type(), Type::Bytes);
    return *std::get<std::shared_ptr<Bytes>>(data_);
}

ValueList& Value::asList() const {
    if (!isList()) wrongType(type(), Type::List);
    return *std::get<std::shared_ptr<ValueList>>(data_);
}

ValueMap& Value::asMap() const {
    if (!isMap()) wrongType(type(), Type::Map);
    return *std::get<std::shared_ptr<ValueMap>>(data_);
}

const std::shared_ptr<Object>& Value::asObject() const {
    if (!isObject()) wrongType(type(), Type::Object);
    return std::get<std::shared_ptr<Object>>(data_);
}

const Function& Value::asFunction() const {
    if (!isFunction()) wrongType(type(), Type::Function);
    return *std::get<std::shared_ptr<Function>>(data_);
}

bool Value::toBool() const {
    switch (type()) {
    case Type::Null: return false;
    case Type::Bool: return asBool();
    case Type::Number: {
        const double n = asNumber();
        // NaN counts as false, like zero.
        return n != 0 && !std::isnan(n);
    }
    case Type::String: return !asString().empty();
    // Reference types are true even when empty, unlike an empty string.
    default: return true;
    }
}

double Value::toNumber() const {
    switch (type()) {
    case Type::Null: return 0;
    case Type::Bool: return asBool() ? 1 : 0;
    case Type::Number: return asNumber();
    case Type::String: return parseNumber(asString());
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

int Value::toInt() const {
    // Truncating first lets 2147483647.9 pass the range test as 2147483647, and -2.7 becomes -2.
    // The test must come before the cast, because converting an out-of-range double to int is
    // undefined; 3000000000 gives 0, not the nearest limit.
    const double n = std::trunc(toNumber());
    if (std::isnan(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(n);
}

std::string Value::toString() const {
    switch (type()) {
    case Type::Null: return "null";
    case Type::Bool: return asBool() ? "true" : "false";
    case Type::Number: return formatNumber(asNumber());
    case Type::String: return asString();
    case Type::Bytes: return std::string(asBytes().begin(), asBytes().end());  // bytes as text
    case Type::List: return joinList(asList());
    case Type::Map: return "[object Object]";
    case Type::Object: return "[object " + asObject()->className() + "]";
    case Type::Function: return "[function]";
    }
    return {};
}

Value Value::get(std::string_view key) const {
    if (!isMap()) return {};
    const auto& map = asMap();
    const auto it = map.find(key);
    // A stored null and a missing key look alike here; has() tells them apart.
    return it == map.end() ? Value() : it->second;
}

void Value::set(std::string_view key, Value value) const {
    // asMap() throws before anything is changed when this is not a map.
    auto& map = asMap();
    const auto it = map.find(key);
    if (it != map.end()) it->second = std::move(value);
    else map.emplace(std::string(key), std::move(value));
}

bool Value::has(std::string_view key) const {
    return isMap() && asMap().find(key) != asMap().end();
}

Value Value::call(const ValueList& args) const {
    // Hold the function while it runs: it may drop the last other reference to itself.
    const auto fn = isFunction() ? std::get<std::shared_ptr<Function>>(data_) : nullptr;
    // wrongType() does not return, so fn is set from here on.
    if (!fn) wrongType(type(), Type::Function);
    return (*fn)(args);
}

// Values of different types are unequal, so 1 differs from true and from "1". NaN differs from
// itself, and two separately created empty lists are unequal.
bool Value::operator==(const Value& other) const {
    // Same alternative, same content; the shared alternatives compare their pointers.
    return data_ == other.data_;
}

}  // namespace platform
