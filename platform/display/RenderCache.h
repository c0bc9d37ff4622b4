#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/Point.h"

namespace platform {

class PixelBuffer;

// A subtree drawn once into device pixels (with its filters applied), kept on the object
// while nothing it depends on changes: the subtree's drawing, the linear part of the
// device transform and where the origin falls within a pixel, and the rendering settings.
// Moving the object by whole device pixels reuses it.
struct RenderCache {
    struct Key {
        std::uint64_t treeRevision = 0;
        double a = 1, b = 0, c = 0, d = 1;   // linear part of the device transform
        double fractionX = 0, fractionY = 0;  // the origin's place within its device pixel
        int antialias = 0;
        bool smoothing = true;
        bool operator==(const Key&) const = default;
    };
    Key key;
    std::shared_ptr<PixelBuffer> image;
    Point origin;  // image's top-left relative to the whole-pixel part of the device origin
};

}  // namespace platform
