#pragma once

#include <cstdint>
#include <memory>

#include "platform/display/DisplayObject.h"
#include "platform/gfx/PixelWatch.h"
#include "platform/gfx/PixelWatcher.h"

namespace platform {

class PixelBuffer;

// When a bitmap's placement is rounded to whole device pixels: Never; Auto when the
// transform is only a translation (scale 1, no rotation or skew); Always when it is a
// translation and a scale.
enum class PixelSnapping { Never, Auto, Always };

// A display object that shows one pixel buffer at 0,0 in its own size. The buffer is
// shared, not copied: writes to it are announced (PixelWatchers) and show at the next
// render.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<PixelBuffer> bitmapData = nullptr,
                    PixelSnapping snapping = PixelSnapping::Auto, bool smoothing = false);
    ~Bitmap() override;

    const std::shared_ptr<PixelBuffer>& bitmapData() const { return bitmapData_; }
    void setBitmapData(std::shared_ptr<PixelBuffer> bitmapData);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool smoothing);
    PixelSnapping pixelSnapping() const { return pixelSnapping_; }
    void setPixelSnapping(PixelSnapping snapping);

    void renderContent(cairo_t* cr, double alpha, bool smoothing) const override;
    std::optional<Rect> contentBounds(bool includeStrokes) const override;
    // A pixel with alpha 0 is a miss.
    bool hitTestContent(Point local) const override;

    static const MemberTable& classMembers();

protected:
    const MemberTable& members() const override { return classMembers(); }

private:
    // The buffer was written: its area needs drawing, cached images of it go.
    struct Watch : PixelWatcher {
        explicit Watch(Bitmap& bitmap) : bitmap(bitmap) {}
        void pixelsChanged(PixelBuffer& buffer) override;
        Bitmap& bitmap;
    };

    void show(std::shared_ptr<PixelBuffer> bitmapData);
    void rememberSize();

    std::shared_ptr<PixelBuffer> bitmapData_;
    PixelSnapping pixelSnapping_;
    bool smoothing_;
    Watch watcher_{*this};
    PixelWatch watch_;  // of bitmapData_
    // The buffer's size when it was last seen: a release shrinks it to nothing.
    int seenWidth_ = 0, seenHeight_ = 0;
};

}  // namespace platform
