/*
 * Reads JSON text into Values and writes Values back as text. Reading lets the library's parser
 * drive ValueBuilder, whose handlers attach each value to the innermost open container; a handler
 * that returns false stops the parser, and the message it stored becomes the Error. Writing first
 * converts the whole Value to a library tree, then prints that tree in one go. Both directions
 * stop at the same depth limit.
 */
#include "platform/io/Json.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/Error.h"

namespace platform {
namespace {

using nlohmann::json;

// Builds Values straight from the parser's events: no intermediate tree, and the depth
// is counted as the text goes.
class ValueBuilder : public nlohmann::json_sax<json> {
public:
    Value result() const { return root_; }
    const std::string& error() const { return error_; }

    bool null() override { return add(Value()); }
    bool boolean(bool b) override { return add(b); }
    // Integers beyond 2^53 may lose their last digits here.
    bool number_integer(number_integer_t n) override { return add(static_cast<double>(n)); }
    bool number_unsigned(number_unsigned_t n) override { return add(static_cast<double>(n)); }
    bool number_float(number_float_t n, const string_t&) override { return add(n); }
    bool string(string_t& s) override { return add(std::move(s)); }
    bool binary(binary_t&) override { return add(Value()); }  // never produced by JSON text

    bool start_object(std::size_t) override { return open(Value::map()); }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::list()); }
    bool end_array() override { return close(); }

    // Drops the library's bracketed tag from the message. The parser's position counts the
    // characters read, so one is subtracted to get an offset from zero: in "[1,]" the fault is
    // found after 4 characters and reported at offset 3.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        std::string what = ex.what();
        if (auto bracket = what.find("] "); what.starts_with("[json.exception") && bracket != std::string::npos)
            what.erase(0, bracket + 2);
        error_ = "JSON parse error at offset " + std::to_string(position > 0 ? position - 1 : 0) + ": " + what;
        return false;
    }

private:
    // Places a value by context: with no container open it is the root, in a list it is appended,
    // in a map it goes under the key read just before. A repeated key overwrites the earlier
    // value.
    bool add(Value value) {
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (open_.back().isList()) {
            open_.back().asList().push_back(std::move(value));
        } else {
            open_.back().asMap().insert_or_assign(std::move(key_), std::move(value));
        }
        return true;
    }
    bool open(Value container) {
        if (open_.size() >= static_cast<std::size_t>(Json::maxDepth)) {
            error_ = "JSON parse error: nested deeper than " + std::to_string(Json::maxDepth) + " levels";
            return false;
        }
        // Attaching comes before pushing: the container belongs to its parent, and a map parent
        // must use up key_ before the inner keys replace it. Later items go in through open_,
        // which relies on the two copies sharing one list or map.
        add(container);
        open_.push_back(std::move(container));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Value root_;
    std::vector<Value> open_;  // the containers not yet closed, innermost last
    std::string key_;
    std::string error_;
};

bool isData(const Value& value) {
    return !value.isFunction() && !value.isObject();
}

class JsonWriter {
public:
    json convert(const Value& value) {
        switch (value.type()) {
        case Value::Type::Null: return nullptr;
        case Value::Type::Bool: return value.asBool();
        case Value::Type::Number: return number(value.asNumber());
        case Value::Type::String: return value.asString();
        case Value::Type::Bytes: return json(value.asBytes());
        case Value::Type::List: return list(value);
        case Value::Type::Map: return map(value);
        case Value::Type::Object:
        case Value::Type::Function: return nullptr;
        }
        return nullptr;
    }

private:
    // The bound is 2^63, the first value too large for a signed 64-bit integer, so the cast cannot
    // overflow; 1e300 is whole but stays a double.
    static json number(double n) {
        if (!std::isfinite(n)) return nullptr;
        // Whole numbers as integers, so that 3 is written "3" and not "3.0".
        if (std::trunc(n) == n && std::fabs(n) < 9223372036854775808.0) return static_cast<std::int64_t>(n);
        return n;
    }

    json list(const Value& value) {
        Enter enter(*this, &value.asList());
        json out = json::array();
        for (const Value& item : value.asList()) out.push_back(convert(item));
        return out;
    }

    json map(const Value& value) {
        Enter enter(*this, &value.asMap());
        json out = json::object();
        for (const auto& [key, item] : value.asMap())
            if (isData(item)) out[key] = convert(item);
        return out;
    }

    // Marks a container as being written, to find one that holds itself.
    class Enter {
    public:
        // Compares addresses with the containers on the current path alone, so one list used twice
        // side by side is fine. The push comes last: when a check throws, the destructor does not
        // run and nothing is popped.
        Enter(JsonWriter& writer, const void* container) : writer_(writer) {
            for (const void* open : writer_.open_)
                if (open == container) throw Error("JSON: cannot write a list or map that contains itself");
            if (writer_.open_.size() >= static_cast<std::size_t>(Json::maxDepth))
                throw Error("JSON: cannot write values nested deeper than " + std::to_string(Json::maxDepth) + " levels");
            writer_.open_.push_back(container);
        }
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;
        ~Enter() { writer_.open_.pop_back(); }

    private:
        JsonWriter& writer_;
    };

    std::vector<const void*> open_;
};

}  // namespace

Value Json::parse(std::string_view text) {
    ValueBuilder builder;
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok) throw Error(builder.error().empty() ? std::string("JSON parse error") : builder.error());
    return builder.result();
}

std::string Json::write(const Value& value, int indent) {
    JsonWriter writer;
    return writer.convert(value).dump(indent, ' ', false, json::error_handler_t::replace);
}

}  // namespace platform
