// The protractor's update() with any bytes, on a headless stage: a malformed blob raises
// an Error; a good one is replayed record by record on the manual clock and drawn.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "fuzz/PluginReplay.h"
#include "plugins/protractor/Test5.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    fuzzing::receiveAndReplay(std::make_shared<plugins::protractor::Test5>(), data, size);
    return 0;
}
