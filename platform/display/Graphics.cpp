/*
 * Records drawing commands as batches of paths and walks them again to paint, measure and hit
 * test. Most commands first call changing(), while the old drawing is still in place, then take a
 * writable recording from own() and append to it. Pen and line style live in the recording, so the
 * order of commands matters and a shared drawing carries them along. drawing() and setDrawing()
 * mark a recording as handed out, and own() copies such a recording before writing. Image fills
 * are watched when recorded, and show() rebuilds the watches when another recording takes over.
 */
#include "platform/display/Graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/CairoPaint.h"
#include "platform/gfx/ColorTransform.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/gfx/PixelWatcher.h"
#include "platform/gfx/PixelWatch.h"

namespace platform {
namespace {

// Control point distance that makes a cubic Bézier follow a quarter of a circle.
constexpr double kKappa = 0.5522847498307936;

struct PathOp {
    enum Kind { Move, Line, Cubic, Close } kind;
    Point c1, c2, p;  // controls (Cubic only) and end point
};
using Path = std::vector<PathOp>;

// A thickness of 0 means a hairline, whose width is chosen only when it is drawn or hit tested.
struct LineStyle {
    double thickness;
    std::uint32_t rgb;
    double alpha;
};

struct Stroke {
    LineStyle style;
    Path path;
};

struct FillStyle {
    enum Kind { None, Solid, Image } kind = None;
    std::uint32_t rgb = 0;
    double alpha = 1;
    std::shared_ptr<PixelBuffer> bitmap;
    Matrix matrix;
    bool repeat = true;
    bool smooth = false;
};

// One fill and the lines drawn while it was open (or lines alone, with no fill).
struct Batch {
    FillStyle fill;
    Path fillPath;
    std::vector<Stroke> strokes;
};

void appendPath(cairo_t* cr, const Path& path) {
    for (const PathOp& op : path) {
        switch (op.kind) {
            case PathOp::Move: cairo_move_to(cr, op.p.x, op.p.y); break;
            case PathOp::Line: cairo_line_to(cr, op.p.x, op.p.y); break;
            case PathOp::Cubic: cairo_curve_to(cr, op.c1.x, op.c1.y, op.c2.x, op.c2.y, op.p.x, op.p.y); break;
            case PathOp::Close: cairo_close_path(cr); break;
        }
    }
}

// Moves and closes alone count as nothing. Callers skip such paths, because with round caps cairo
// would paint a dot for a move followed by a close.
bool drawsSomething(const Path& path) {
    return std::any_of(path.begin(), path.end(), [](const PathOp& op) {
        return op.kind == PathOp::Line || op.kind == PathOp::Cubic;
    });
}

struct Extent {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    void add(Point p, double grow) {
        // The first point sets all four sides; starting from the zeros would wrongly pull the
        // origin into the extent.
        if (!any) {
            minX = p.x - grow, maxX = p.x + grow, minY = p.y - grow, maxY = p.y + grow;
            any = true;
            return;
        }
        minX = std::min(minX, p.x - grow);
        maxX = std::max(maxX, p.x + grow);
        minY = std::min(minY, p.y - grow);
        maxY = std::max(maxY, p.y + grow);
    }
};

double cubicAt(double a, double b, double c, double d, double t) {
    double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// Parameters in (0, 1) where one coordinate of the cubic has an extreme.
void cubicExtremes(double a, double b, double c, double d, std::vector<double>& ts) {
    // Derivative / 3: qa t² + qb t + qc.
    double qa = -a + 3 * b - 3 * c + d;
    double qb = 2 * (a - 2 * b + c);
    double qc = b - a;
    // The ends of the curve are left out because addPathExtent adds them itself.
    auto keep = [&](double t) {
        if (t > 0 && t < 1) ts.push_back(t);
    };
    // Without a squared term the derivative is a straight line with one root at most. Curves from
    // curveTo end up here: for values 0, 20/3, 20/3, 0 qb is -40/3 and qc is 20/3, so t is 0.5 and
    // the extreme is 5.
    if (std::abs(qa) < 1e-12) {
        if (std::abs(qb) > 1e-12) keep(-qc / qb);
        return;
    }
    double disc = qb * qb - 4 * qa * qc;
    // With no real root the coordinate runs one way only, so the end points already bound it.
    if (disc < 0) return;
    double root = std::sqrt(disc);
    keep((-qb + root) / (2 * qa));
    keep((-qb - root) / (2 * qa));
}

// Widens the extent by the path, with grow added on every side. A move only sets the position, so
// a path without lines or curves leaves the extent untouched.
void addPathExtent(const Path& path, double grow, Extent& extent) {
    Point current, start;
    for (const PathOp& op : path) {
        switch (op.kind) {
            case PathOp::Move: current = start = op.p; break;
            case PathOp::Line:
                extent.add(current, grow);
                extent.add(op.p, grow);
                current = op.p;
                break;
            case PathOp::Cubic: {
                extent.add(current, grow);
                extent.add(op.p, grow);
                std::vector<double> ts;
                cubicExtremes(current.x, op.c1.x, op.c2.x, op.p.x, ts);
                cubicExtremes(current.y, op.c1.y, op.c2.y, op.p.y, ts);
                // Control points can lie well outside the curve, so the points where it turns are
                // measured instead.
                for (double t : ts) {
                    extent.add({cubicAt(current.x, op.c1.x, op.c2.x, op.p.x, t),
                                cubicAt(current.y, op.c1.y, op.c2.y, op.p.y, t)},
                               grow);
                }
                current = op.p;
                break;
            }
            // Cairo continues from the start of the subpath after a close, so the next segment is
            // measured from there too.
            case PathOp::Close: current = start; break;
        }
    }
}

// A 1 × 1 context for geometric questions (inside a fill, on a line) in local coordinates.
class ScratchContext {
public:
    ScratchContext()
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr_(cairo_create(surface_)) {}
    ~ScratchContext() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    ScratchContext(const ScratchContext&) = delete;
    ScratchContext& operator=(const ScratchContext&) = delete;
    cairo_t* get() const { return cr_; }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Round caps and joins stay within half the width of the path. Recording::measure() relies on this
// when it grows points by thickness / 2; a mitred corner would stick out further.
void setLine(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// A hairline is one device pixel wide whatever the transform.
double deviceHairline(cairo_t* cr) {
    double dx = 1, dy = 0;
    // Turns one device pixel into local units: under a uniform scale of 4 the result is 0.25.
    cairo_device_to_user_distance(cr, &dx, &dy);
    return std::hypot(dx, dy);
}

void paintImageFill(cairo_t* cr, const FillStyle& fill, double alpha, bool smoothing) {
    if (!fill.bitmap || fill.bitmap->released()) return;
    // Smoothing needs the consent of both sides: the fill must ask for it and the caller must
    // allow it.
    fillWithSurface(cr, fill.bitmap->surface(), fill.matrix, fill.repeat, fill.smooth && smoothing,
                    ColorTransform::alpha(alpha));
}

}  // namespace

// What was drawn: the fills with their paths, the lines, and the state the next command
// starts from. Graphics that show one drawing (setDrawing) share it; whoever draws on
// draws on a copy once the recording has been handed out.
struct Graphics::Recording {
    std::vector<Batch> batches;
    std::optional<LineStyle> line;
    bool strokeOpen = false;  // the current batch's last stroke takes new segments
    bool needBatch = true;    // the next segment starts a new batch (no fill)
    Point pen;
    mutable bool handedOut = false;  // others may show it: it does not change any more
    // Bounds with and without strokes, found once: the display tree asks on every frame.
    mutable std::optional<std::optional<Rect>> knownBounds[2];

    // Gives the batch that takes the next segment, starting one lazily. A line style set earlier
    // still applies, so a new batch opens a stroke for it at once.
    Batch& batch() {
        if (needBatch || batches.empty()) {
            batches.emplace_back();
            needBatch = false;
            strokeOpen = false;
            if (line) openStroke();
        }
        return batches.back();
    }
    // Needs a line style and at least one batch. The path begins with a move to the pen, so a line
    // drawn without a moveTo starts where the last segment ended.
    void openStroke() {
        batches.back().strokes.push_back({*line, {{PathOp::Move, {}, {}, pen}}});
        strokeOpen = true;
    }
    void add(const PathOp& op) {
        Batch& b = batch();
        if (b.fill.kind != FillStyle::None) {
            // Gives a fill that starts with a line or curve its missing start: with the pen at (5,
            // 5), lineTo(10, 0) records a move to (5, 5) and then the line.
            if (b.fillPath.empty() && op.kind != PathOp::Move) b.fillPath.push_back({PathOp::Move, {}, {}, pen});
            b.fillPath.push_back(op);
        }
        // The same segment goes to the fill and to the open stroke, so an outline follows its fill
        // exactly.
        if (strokeOpen) b.strokes.back().path.push_back(op);
        // A close carries no point of its own; close() sets the pen afterwards.
        if (op.kind != PathOp::Close) pen = op.p;
    }
    // Starts a batch even if no segment follows. Lines drawn from now on belong to it, so they are
    // painted over this fill but under later ones.
    void beginFill(FillStyle fill) {
        endFill();
        batches.emplace_back();
        batches.back().fill = std::move(fill);
        needBatch = false;
        strokeOpen = false;
        if (line) openStroke();
    }
    void endFill() {
        // Only marks that the next segment needs a plain batch, so ending a fill twice, or with
        // none open, does nothing.
        if (!batches.empty() && batches.back().fill.kind != FillStyle::None && !needBatch) needBatch = true;
    }
    void moveTo(Point p) { add({PathOp::Move, {}, {}, p}); }
    void lineTo(Point p) { add({PathOp::Line, {}, {}, p}); }
    void cubicTo(Point c1, Point c2, Point p) { add({PathOp::Cubic, c1, c2, p}); }
    void close(Point start) {
        add({PathOp::Close, {}, {}, {}});
        pen = start;
    }

    bool drawsSomething() const {
        for (const Batch& b : batches) {
            if (b.fill.kind != FillStyle::None && platform::drawsSomething(b.fillPath)) return true;
            for (const Stroke& s : b.strokes) {
                if (platform::drawsSomething(s.path)) return true;
            }
        }
        return false;
    }
    std::optional<Rect> bounds(bool includeStrokes) const {
        auto& known = knownBounds[includeStrokes ? 1 : 0];
        // The outer optional tells whether the bounds were measured, the inner one whether there
        // is anything to bound, so an empty result is kept as well.
        if (!known) known = measure(includeStrokes);
        return *known;
    }
    std::optional<Rect> measure(bool includeStrokes) const {
        Extent extent;
        for (const Batch& b : batches) {
            if (b.fill.kind != FillStyle::None) addPathExtent(b.fillPath, 0, extent);
            // A line from (0, 0) to (10, 0) with thickness 4 measures -2, -2, 14 × 4 with strokes
            // and 0, 0, 10 × 0 without. A hairline adds nothing.
            for (const Stroke& s : b.strokes) addPathExtent(s.path, includeStrokes ? s.style.thickness / 2 : 0, extent);
        }
        if (!extent.any) return std::nullopt;
        return Rect{extent.minX, extent.minY, extent.maxX - extent.minX, extent.maxY - extent.minY};
    }
};

Graphics::Graphics() = default;
Graphics::~Graphics() = default;

// The recording to draw on: a new one, or a copy of one that was handed out. Its bounds
// are measured again.
Graphics::Recording& Graphics::own() {
    if (!recording_) recording_ = std::make_shared<Recording>();
    else if (recording_->handedOut) recording_ = std::make_shared<Recording>(*recording_);
    // A copy brings the mark along; if it stayed set, each further command would copy the whole
    // recording again.
    recording_->handedOut = false;
    recording_->knownBounds[0].reset();
    recording_->knownBounds[1].reset();
    ++revision_;
    return *recording_;
}

void Graphics::watch(const std::shared_ptr<PixelBuffer>& image) {
    if (!image) return;
    // The first image uses the member, so the vector is needed only from the second one on.
    if (!firstWatch_.watching()) firstWatch_ = PixelWatch(image.get(), watcher_);
    else moreWatches_.emplace_back(image.get(), watcher_);
}

// The watches end first, while the images they watch are surely alive.
void Graphics::show(std::shared_ptr<Recording> next) {
    firstWatch_.reset();
    moreWatches_.clear();
    recording_ = std::move(next);
    if (!recording_) return;
    for (const Batch& b : recording_->batches)
        if (b.fill.kind == FillStyle::Image) watch(b.fill.bitmap);
}

namespace {

template <class Recording>
bool drawsAnything(const std::shared_ptr<Recording>& recording) {
    return recording && recording->drawsSomething();
}

}  // namespace

void Graphics::setChangeListener(std::function<void()> listener) { changeListener_ = std::move(listener); }

// Must run before the drawing changes, so that the listener can still measure the old area. One
// command may call it more than once, as drawCircle does through drawEllipse, so the listener has
// to tolerate repeats.
void Graphics::changing() const {
    if (changeListener_) changeListener_();
}

void Graphics::clear() {
    ++revision_;
    if (drawsAnything(recording_)) changing();  // an empty drawing stays as it looked
    // Pen and line style go with the recording, so the next command starts afresh. Others who
    // share the recording keep it.
    show(nullptr);
}

Graphics::Drawing Graphics::drawing() const {
    // Marks the recording even if the caller soon drops it; the price is one copy at the next
    // command.
    if (recording_) recording_->handedOut = true;
    return recording_;
}

void Graphics::setDrawing(Drawing drawing) {
    if (drawing == recording_) return;
    // Tells the listener while the old recording is still in place, and stays silent when neither
    // drawing shows anything.
    if (drawsAnything(recording_) || drawsAnything(drawing)) changing();
    if (drawing) drawing->handedOut = true;
    // Never written through: a recording handed out is copied before anyone draws on.
    show(std::const_pointer_cast<Recording>(std::move(drawing)));
    ++revision_;
}

void Graphics::beginFill(std::uint32_t rgb, double alpha) {
    changing();
    FillStyle fill;
    fill.kind = FillStyle::Solid;
    fill.rgb = rgb & 0xFFFFFF;
    // NaN is handled first because std::clamp would let it through; 1.5 becomes 1.
    fill.alpha = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
    own().beginFill(std::move(fill));
}

void Graphics::beginBitmapFill(std::shared_ptr<PixelBuffer> bitmap, const Matrix& matrix, bool repeat, bool smooth) {
    changing();
    // Has to come before the move below, which empties the pointer. A null bitmap is still
    // recorded: its fill paints nothing but counts for bounds and hits.
    watch(bitmap);
    FillStyle fill;
    fill.kind = FillStyle::Image;
    fill.bitmap = std::move(bitmap);
    fill.matrix = matrix;
    fill.repeat = repeat;
    fill.smooth = smooth;
    own().beginFill(std::move(fill));
}

void Graphics::lineStyle(double thickness, std::uint32_t rgb, double alpha) {
    changing();
    // NaN means no line at all, unlike 0 or a negative thickness, which give a hairline.
    if (std::isnan(thickness)) {
        lineStyle();
        return;
    }
    Recording& r = own();
    r.line = LineStyle{std::max(0.0, thickness), rgb & 0xFFFFFF, std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0)};
    // Within a current batch the new style needs a stroke of its own; otherwise batch() opens it
    // with the next segment.
    if (!r.needBatch && !r.batches.empty()) r.openStroke();
}

void Graphics::lineStyle() {
    changing();
    Recording& r = own();
    r.line.reset();
    // Strokes already recorded stay; later segments go to the fill alone, or just move the pen.
    r.strokeOpen = false;
}

void Graphics::moveTo(double x, double y) {
    changing();
    own().moveTo({x, y});
}

void Graphics::lineTo(double x, double y) {
    changing();
    own().lineTo({x, y});
}

// A quadratic curve is the cubic whose controls lie two thirds of the way to its control point.
void Graphics::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
    changing();
    Recording& r = own();
    Point p0 = r.pen;
    Point c{controlX, controlY};
    Point p1{anchorX, anchorY};
    // With the pen at (0, 0), control (30, 60) and anchor (60, 0), the controls become (20, 40)
    // and (40, 40).
    Point c1{p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)};
    Point c2{p1.x + 2.0 / 3 * (c.x - p1.x), p1.y + 2.0 / 3 * (c.y - p1.y)};
    r.cubicTo(c1, c2, p1);
}

void Graphics::drawRect(double x, double y, double width, double height) {
    changing();
    Recording& r = own();
    r.moveTo({x, y});
    r.lineTo({x + width, y});
    r.lineTo({x + width, y + height});
    r.lineTo({x, y + height});
    // Closing joins the last corner to the first and leaves the pen at (x, y).
    r.close({x, y});
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                             double ellipseHeight) {
    changing();
    if (ellipseHeight < 0 || std::isnan(ellipseHeight)) ellipseHeight = ellipseWidth;
    // Halves the corner's full width to a radius and stops at half the side, so neighbouring
    // corners cannot overlap: a corner width of 50 on a side of 20 gives 10.
    double rx = std::clamp(ellipseWidth / 2, 0.0, std::abs(width) / 2);
    double ry = std::clamp(ellipseHeight / 2, 0.0, std::abs(height) / 2);
    if (rx <= 0 || ry <= 0) {
        drawRect(x, y, width, height);
        return;
    }
    double r = x + width, b = y + height;
    // Distance of each control point from its end of the arc, towards the corner: about 5.52 for a
    // radius of 10.
    double kx = rx * kKappa, ky = ry * kKappa;
    Recording& d = own();
    d.moveTo({x + rx, y});
    d.lineTo({r - rx, y});
    d.cubicTo({r - rx + kx, y}, {r, y + ry - ky}, {r, y + ry});
    d.lineTo({r, b - ry});
    d.cubicTo({r, b - ry + ky}, {r - rx + kx, b}, {r - rx, b});
    d.lineTo({x + rx, b});
    d.cubicTo({x + rx - kx, b}, {x, b - ry + ky}, {x, b - ry});
    d.lineTo({x, y + ry});
    d.cubicTo({x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y});
    d.close({x + rx, y});
}

void Graphics::drawCircle(double x, double y, double radius) {
    changing();
    drawEllipse(x - radius, y - radius, 2 * radius, 2 * radius);
}

void Graphics::drawEllipse(double x, double y, double width, double height) {
    changing();
    // Such sizes record nothing and leave the pen where it was.
    if (width == 0 || height == 0 || !std::isfinite(width) || !std::isfinite(height)) return;
    double rx = width / 2, ry = height / 2;
    double cx = x + rx, cy = y + ry;
    double kx = rx * kKappa, ky = ry * kKappa;
    Recording& d = own();
    // Starts at the right end of the horizontal axis and goes round in four quarter curves; the
    // pen ends up there again.
    d.moveTo({cx + rx, cy});
    d.cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    d.cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    d.cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    d.cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    d.close({cx + rx, cy});
}

void Graphics::endFill() {
    // No change notice is needed, since what is already drawn looks the same. own() is still
    // required, because the mark must not reach a shared recording.
    if (recording_) own().endFill();
    else ++revision_;
}

bool Graphics::empty() const { return !drawsAnything(recording_); }

std::optional<Rect> Graphics::bounds(bool includeStrokes) const {
    if (!recording_) return std::nullopt;
    return recording_->bounds(includeStrokes);
}

// Tests the shapes only: alpha and image pixels play no part, so a fully transparent fill is hit
// as well.
bool Graphics::hitTest(Point local) const {
    if (!recording_) return false;
    // Kept per thread and reused, so a hit test need not create a surface. Its transform stays the
    // identity, so local points can be passed as they are.
    thread_local ScratchContext scratch;
    cairo_t* cr = scratch.get();
    for (const Batch& b : recording_->batches) {
        if (b.fill.kind != FillStyle::None && drawsSomething(b.fillPath)) {
            cairo_new_path(cr);
            appendPath(cr, b.fillPath);
            // Areas covered twice within one fill are holes, just as in draw(): a circle inside a
            // rectangle of the same fill is missed.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            if (cairo_in_fill(cr, local.x, local.y)) return true;
        }
        for (const Stroke& s : b.strokes) {
            if (!drawsSomething(s.path)) continue;
            cairo_new_path(cr);
            appendPath(cr, s.path);
            // There is no device scale here, so a hairline is hit as if it were one local unit
            // wide.
            setLine(cr, s.style.thickness > 0 ? s.style.thickness : 1);
            if (cairo_in_stroke(cr, local.x, local.y)) return true;
        }
    }
    cairo_new_path(cr);
    return false;
}

void Graphics::draw(cairo_t* cr, double alpha, bool smoothing) const {
    if (alpha <= 0 || !recording_) return;
    cairo_save(cr);
    for (const Batch& b : recording_->batches) {
        if (b.fill.kind != FillStyle::None && drawsSomething(b.fillPath)) {
            cairo_new_path(cr);
            appendPath(cr, b.fillPath);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            if (b.fill.kind == FillStyle::Solid) {
                // The two alphas multiply: 0.5 in a fill drawn at 0.5 gives 0.25.
                setSourceColor(cr, b.fill.rgb, b.fill.alpha * alpha);
                cairo_fill(cr);
            } else {
                paintImageFill(cr, b.fill, alpha, smoothing);
            }
        }
        // Strokes follow the fill of their batch, so the outline lies over it and the next batch
        // over both.
        for (const Stroke& s : b.strokes) {
            if (!drawsSomething(s.path)) continue;
            cairo_new_path(cr);
            appendPath(cr, s.path);
            setLine(cr, s.style.thickness > 0 ? s.style.thickness : deviceHairline(cr));
            setSourceColor(cr, s.style.rgb, s.style.alpha * alpha);
            cairo_stroke(cr);
        }
    }
    // The path is not part of what cairo_save keeps, so it is cleared by hand or the caller would
    // inherit it.
    cairo_new_path(cr);
    cairo_restore(cr);
}

std::uint64_t Graphics::revision() const { return revision_; }

}  // namespace platform
