#pragma once

#include <cstdint>

namespace platform {

// How many pixels decoded pictures may take, so that a small hostile file (a header that
// claims 16384 × 16384) cannot cost a classroom device a gigabyte. One picture is checked
// by ImageCodec::decode; everything one loader keeps decoded at a time by the toolkit's
// step loader. The defaults fit a tablet: 64 MiB for one picture, 256 MiB for a loader.
struct PictureBudget {
    std::uint64_t picturePixels = 4096ull * 4096;
    std::uint64_t loaderPixels = 8192ull * 8192;

    // The process's setting; a program changes it before it decodes.
    static PictureBudget& current();
};

}  // namespace platform
