#pragma once

namespace halvern::net {

// The load types a request names; StepLoader publishes them as its TYPE_ constants. Any
// other text loads bytes.
struct LoadType {
    static constexpr const char* BITMAP = "bitmap";
    static constexpr const char* MODULE = "so";
    static constexpr const char* STRING = "string";
    static constexpr const char* XML = "xml";
    static constexpr const char* JSON = "json";
    static constexpr const char* BIN = "bin";
};

}  // namespace halvern::net
