#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Value.h"
#include "platform/host/ExtensionHost.h"

namespace platform {

// One argument of a native function: a string or a 32-bit signed integer.
using ExtensionArgument = std::variant<std::string, std::int32_t>;
using ExtensionArguments = std::vector<ExtensionArgument>;

// A native extension: device services behind functions called by name. The runtime makes
// one per NativeExtension, through the entry point of ExtensionExport.h, handing it the
// ExtensionHost to report through; the host stays valid until the extension is destroyed.
//
// call() runs on the event thread. Slow work belongs on the extension's own threads, which
// report their results with ExtensionHost::reportStatus; the destructor must stop and join
// those threads (it runs when the context is disposed).
class Extension {
public:
    virtual ~Extension() = default;

    // Runs the function named `function`. Returns the function's result (null when it has
    // none); throws Error for a name the extension does not know or for wrong arguments.
    virtual Value call(std::string_view function, const ExtensionArguments& args) = 0;
};

// The contract of the extension file "<id>.so": its C entry points and ABI number.
inline constexpr int kExtensionAbi = 1;
inline constexpr char kExtensionAbiSymbol[] = "vemo_extension_abi";
inline constexpr char kExtensionCreateSymbol[] = "vemo_extension_create";

}  // namespace platform
