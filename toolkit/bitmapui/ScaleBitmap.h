#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/display/Bitmap.h"
#include "platform/gfx/Rect.h"
#include "toolkit/bitmapui/IDisposeable.h"

namespace halvern::bitmapui {

// A bitmap view that keeps a source image and a scale grid and renders the image at any
// size: the four corner cells keep their pixels, the edge and centre cells are tiled
// (never stretched). One buffer is rendered per size change, shared by the views of the
// same source at the same grid and size and painted when first shown; without a grid the
// view is simply scaled.
class ScaleBitmap : public platform::Bitmap, public IDisposeable {
public:
    // The image is required; the view shows it and the source is a copy of it (shared with
    // other views of the same unchanged image until one of them writes into it).
    explicit ScaleBitmap(const std::shared_ptr<platform::PixelBuffer>& image,
                         platform::PixelSnapping snapping = platform::PixelSnapping::Auto, bool smoothing = false);

    const std::optional<platform::Rect>& scale9Grid() const { return grid_; }
    // Throws platform::Error when the grid does not fit the source; grid and rendering stay.
    void setScale9Grid(const std::optional<platform::Rect>& grid);
    void setSize(double w, double h);
    void setWidth(double w) override;
    void setHeight(double h) override;
    // Replaces the source; a grid that no longer fits is dropped.
    void setBitmapData(const std::shared_ptr<platform::PixelBuffer>& image);
    const std::shared_ptr<platform::PixelBuffer>& getOriginalBitmapData() const { return original_; }
    void dispose() override;

    std::string className() const override { return "ScaleBitmap"; }

private:
    static std::shared_ptr<platform::PixelBuffer> sharedRendering(const std::shared_ptr<platform::PixelBuffer>& source,
                                                                  const platform::Rect& grid, int w, int h);
    bool fits(const platform::Rect& grid) const;
    void resizeBitmap(double w, double h);
    bool showsRendering(int w, int h) const;
    static std::shared_ptr<platform::PixelBuffer> sourceCopy(const platform::PixelBuffer& image);
    void dropSource();
    // Releases the shown buffer unless it is the image the view was built with.
    void releaseShown();

    // What the shown buffer was last rendered from, so that a size that has not changed
    // renders nothing again.
    struct Rendering {
        const platform::PixelBuffer* source;
        std::uint64_t sourceVersion;
        platform::Rect grid;
        std::uint64_t shownVersion;
    };

    std::shared_ptr<platform::PixelBuffer> original_;
    std::optional<platform::Rect> grid_;
    std::optional<Rendering> rendered_;
    const platform::PixelBuffer* given_ = nullptr;  // shown, not owned
};

}  // namespace halvern::bitmapui
