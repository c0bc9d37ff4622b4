// The atlas description (UiResource::conf) on any text, cut from a small atlas image:
// bad entries are logged and skipped, good ones give their pictures.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/manager/UiResource.h"
#include "toolkit/util/UiData.h"

using halvern::manager::UiResource;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    // A registry of its own per input, so nothing carries over between inputs.
    UiResource registry;
    int readyCalls = 0;
    registry.ready(platform::Value([&readyCalls](const platform::ValueList&) {
        ++readyCalls;
        return platform::Value();
    }));
    registry.conf(fuzzing::textOf(data, size));
    registry.bitmapdata(std::make_shared<platform::PixelBuffer>(64, 48, true, 0x80FF0000));
    for (const auto& [key, entry] : registry.lib()) {
        fuzzing::require(entry != nullptr, "the registry holds entries");
        if (entry->bitmapData) (void)entry->bitmapData->getPixel32(0, 0);
        (void)registry.getUiData(entry->name(), entry->nameString());
    }
    fuzzing::require(readyCalls <= 1, "one atlas is announced once");
    return 0;
}
