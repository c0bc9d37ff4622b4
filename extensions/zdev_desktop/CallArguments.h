#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/host/Extension.h"

namespace extensions::zdev {

// The arguments of one native function call, checked against what the function takes.
class CallArguments {
public:
    enum class Kind { String, Integer };

    CallArguments(std::string_view function, const platform::ExtensionArguments& args)
        : function_(function), args_(args) {}

    // Throws platform::Error naming the function, what it takes and what it was given,
    // unless the arguments are exactly of these kinds, in this order.
    void expect(std::initializer_list<Kind> kinds) const;

    // After expect(): the argument at index.
    const std::string& text(std::size_t index) const;
    std::int32_t integer(std::size_t index) const;

    std::string_view function() const { return function_; }

private:
    std::string_view function_;
    const platform::ExtensionArguments& args_;
};

}  // namespace extensions::zdev
