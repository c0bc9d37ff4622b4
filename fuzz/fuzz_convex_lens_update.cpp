// The convex-lens bench's update() with any bytes, as a student's copy receives them from
// the network: a blob that ends inside a value raises an Error and queues nothing; a good
// one is replayed on the manual clock, each candle and image placed, then drawn.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "fuzz/PluginReplay.h"
#include "plugins/convex_lens/TuTouJing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const auto lens = std::make_shared<plugins::convex_lens::TuTouJing>();
    const bool taken = fuzzing::receiveAndReplay(lens, data, size);
    fuzzing::require(taken == (size % 4 == 0), "a blob is taken exactly when it holds whole values");
    return 0;
}
