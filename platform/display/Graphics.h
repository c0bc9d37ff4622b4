#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelWatch.h"
#include "platform/gfx/PixelWatcher.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

typedef struct _cairo cairo_t;

namespace platform {

class PixelBuffer;

// Recorded vector drawing of a Shape or DrawingContainer, in local coordinates. A fill opened by
// beginFill/beginBitmapFill takes every path drawn until endFill (or the next fill), and
// closes it; overlapping parts of one fill cancel (even-odd). Lines are drawn with the
// line style current when they are drawn, over their fill. Curves are quadratic
// (control point, anchor point).
class Graphics {
public:
    Graphics();
    ~Graphics();
    // Tied to its owner through the change listener: neither copied nor moved.
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void clear();
    void beginFill(std::uint32_t rgb, double alpha = 1);
    // The image is placed by the matrix (image space → local); repeat tiles it, otherwise
    // its edge pixels extend beyond it; smooth samples it bilinearly.
    void beginBitmapFill(std::shared_ptr<PixelBuffer> bitmap, const Matrix& matrix = {},
                         bool repeat = true, bool smooth = false);
    // thickness 0 is a hairline (one pixel whatever the scale); NaN means no line.
    void lineStyle(double thickness, std::uint32_t rgb = 0, double alpha = 1);
    void lineStyle();  // no line
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void drawRect(double x, double y, double width, double height);
    // Corners are quarter ellipses of ellipseWidth × ellipseHeight (ellipseHeight < 0: same
    // as the width).
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       double ellipseHeight = -1);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);
    void endFill();

    // What is drawn now, as a value other drawings can show too (setDrawing): drawings
    // built alike (the pieces of equal skins) are recorded once. A recording handed out
    // no longer changes; whoever draws on draws on a copy.
    struct Recording;
    using Drawing = std::shared_ptr<const Recording>;
    Drawing drawing() const;
    // Shows the drawing in place of what was drawn, as clear() and the drawing's own
    // commands would (null: as clear()).
    void setDrawing(Drawing drawing);

    bool empty() const;
    // Bounds of everything drawn, with half the line thickness around strokes when asked;
    // nullopt when nothing is drawn.
    std::optional<Rect> bounds(bool includeStrokes = true) const;
    // The point lies inside a fill or on a line (an invisible, alpha 0 fill counts too).
    bool hitTest(Point local) const;
    // Draws in the context's current space; alpha multiplies every colour; smoothing off
    // forces nearest sampling of image fills.
    void draw(cairo_t* cr, double alpha, bool smoothing) const;

    // Changes with every command; lets owners notice new drawing.
    std::uint64_t revision() const;

    // Called before each change of the drawing, and when the pixels of an image fill were
    // written (as PixelWatchers delivers it); the owning display object marks itself changed.
    void setChangeListener(std::function<void()> listener);

private:
    void changing() const;
    // Tells the owner of writes to the images of the fills.
    struct ImageWatcher : PixelWatcher {
        explicit ImageWatcher(Graphics& graphics) : graphics(graphics) {}
        void pixelsChanged(PixelBuffer&) override { graphics.changing(); }
        Graphics& graphics;
    };
    Recording& own();
    void watch(const std::shared_ptr<PixelBuffer>& image);
    // Shows another recording (null: none), watching its images.
    void show(std::shared_ptr<Recording> next);

    std::shared_ptr<Recording> recording_;  // null: nothing recorded
    std::function<void()> changeListener_;
    std::uint64_t revision_ = 0;
    ImageWatcher watcher_{*this};
    // The recording's images; most drawings have one at most.
    PixelWatch firstWatch_;
    std::vector<PixelWatch> moreWatches_;
};

}  // namespace platform
