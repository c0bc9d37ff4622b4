#pragma once

namespace platform {

class PixelBuffer;

// Something that shows a pixel buffer and must know when its pixels change (a bitmap view,
// an image fill); see PixelWatchers.
class PixelWatcher {
public:
    // On the event thread, once for any number of writes since the last time.
    virtual void pixelsChanged(PixelBuffer& buffer) = 0;

protected:
    ~PixelWatcher() = default;
};

}  // namespace platform
