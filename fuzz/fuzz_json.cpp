// Json::parse on any bytes: an Error or a value; a value written out reads back unchanged.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/io/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    platform::Value value;
    try {
        // Only platform::Error counts as a refusal; an exception of another type escapes and stops
        // the run.
        value = platform::Json::parse(fuzzing::textOf(data, size));
    } catch (const platform::Error&) {
        return 0;
    }
    const std::string written = platform::Json::write(value);
    (void)platform::Json::write(value, 2);
    // Here an Error is a failure, because the text came from the writer itself. The two written
    // texts are compared, not the input, whose spacing may differ from the writer's.
    try {
        const platform::Value again = platform::Json::parse(written);
        fuzzing::require(platform::Json::write(again) == written, "written JSON reads back to the same text");
    } catch (const platform::Error& e) {
        fuzzing::fail(std::string("written JSON does not read back: ") + e.what());
    }
    return 0;
}
