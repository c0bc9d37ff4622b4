#pragma once

namespace platform {

// The contract between the runtime and a module file: the names of the C entry points a
// module exports and the ABI number both sides were built for. The number changes whenever
// a change to Object, Value or the entry points would let an old module misbehave.
inline constexpr int kModuleAbi = 1;
inline constexpr char kModuleAbiSymbol[] = "vemo_module_abi";
inline constexpr char kModuleRootSymbol[] = "vemo_module_create_root";

}  // namespace platform
