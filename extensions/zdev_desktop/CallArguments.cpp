/*
 * Checks the arguments of a native call against the expected kinds, then hands them out by type.
 * expect() comes first, since text() and integer() do not explain a mismatch in terms of the
 * function called.
 */
#include "extensions/zdev_desktop/CallArguments.h"

#include <algorithm>
#include <vector>

#include "platform/core/Error.h"

namespace extensions::zdev {
namespace {

using Kind = CallArguments::Kind;

// Whatever is not a string counts as an integer.
Kind kindOf(const platform::ExtensionArgument& arg) {
    return std::holds_alternative<std::string>(arg) ? Kind::String : Kind::Integer;
}

const char* nameOf(Kind kind) {
    return kind == Kind::String ? "string" : "integer";
}

template <class Kinds>
std::string describe(const Kinds& kinds) {
    std::string text = "(";
    for (Kind kind : kinds) {
        // The text starts as "(", so its size exceeds 1 only after a first name: two kinds give
        // "(string, integer)".
        if (text.size() > 1) text += ", ";
        text += nameOf(kind);
    }
    return text + ")";
}

}  // namespace

void CallArguments::expect(std::initializer_list<Kind> kinds) const {
    std::vector<Kind> given;
    for (const auto& arg : args_) given.push_back(kindOf(arg));
    if (std::equal(given.begin(), given.end(), kinds.begin(), kinds.end())) return;
    throw platform::Error(std::string(function_) + " takes " + describe(kinds) + ", was given " +
                          describe(given));
}

const std::string& CallArguments::text(std::size_t index) const {
    // std::get throws std::bad_variant_access if the argument is of the other kind.
    return std::get<std::string>(args_.at(index));
}

std::int32_t CallArguments::integer(std::size_t index) const {
    return std::get<std::int32_t>(args_.at(index));
}

}  // namespace extensions::zdev
