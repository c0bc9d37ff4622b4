// A 1280 × 800 frame of 500 bitmaps and 500 shapes: our display tree through our Renderer
// against the same picture drawn with cairo directly (the same source surfaces, target,
// filters, paths and line styles), in one run, with the ratio printed at the end. Then
// what a window's frame costs against that full redraw: one object moved, nothing
// changed; 200 glowing labels against the same labels plain; and the processor time an
// idle window takes per second of wall time, with how often it wakes.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <chrono>

#include "platform/core/EventLoop.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/gfx/GlowFilter.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/host/WindowBackend.h"

#include "RatioReporter.h"

namespace {

using platform::PixelBuffer;

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kBitmaps = 500, kShapes = 500;
constexpr std::uint32_t kBackground = 0x202830;

// One picture, described once and drawn both ways.
struct BitmapItem {
    int image;
    double x, y, scale, degrees;
    bool smooth;
};
enum class ShapeKind { Rect, Circle, RoundRect, Line };
struct ShapeItem {
    ShapeKind kind;
    double x, y, w, h;
    std::uint32_t fill, stroke;
    double thickness;  // 0: no stroke
};

struct Picture {
    std::vector<std::shared_ptr<PixelBuffer>> images;
    std::vector<BitmapItem> bitmaps;
    std::vector<ShapeItem> shapes;
};

// A round object with transparent corners, like the skins the toolkit draws.
std::shared_ptr<PixelBuffer> roundImage(std::uint32_t argb, int size) {
    auto image = std::make_shared<PixelBuffer>(size, size, true, 0);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            if (d <= 1) image->setPixel32(x, y, d > 0.8 ? 0xFF101010 : argb);
        }
    }
    return image;
}

Picture makePicture() {
    Picture p;
    for (std::uint32_t colour : {0xFFE05050u, 0xFF50C878u, 0xFF5080E0u, 0xFFF0C040u})
        p.images.push_back(roundImage(colour, 48));
    std::mt19937 random(1280);
    auto uniform = [&random](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (int i = 0; i < kBitmaps; ++i) {
        // Half placed at whole pixels, a quarter scaled, a quarter rotated (smoothed).
        const int kind = i % 4;
        p.bitmaps.push_back({i % 4, std::floor(uniform(0, kWidth - 48)), std::floor(uniform(0, kHeight - 48)),
                             kind == 2 ? 1.5 : 1.0, kind == 3 ? uniform(-45, 45) : 0.0, kind >= 2});
    }
    for (int i = 0; i < kShapes; ++i) {
        const auto kind = static_cast<ShapeKind>(i % 4);
        const std::uint32_t fill = std::uniform_int_distribution<std::uint32_t>(0, 0xFFFFFF)(random);
        p.shapes.push_back({kind, uniform(0, kWidth - 60), uniform(0, kHeight - 60), uniform(10, 60), uniform(10, 60),
                            fill, fill ^ 0xFFFFFF, kind == ShapeKind::Rect ? 0.0 : 2.0});
    }
    return p;
}

const Picture& picture() {
    static const Picture p = makePicture();
    return p;
}

// --- ours: a display tree

std::unique_ptr<platform::Stage> buildStage(const Picture& p) {
    auto stage = std::make_unique<platform::Stage>(kWidth, kHeight);
    stage->setColor(kBackground);
    for (const BitmapItem& b : p.bitmaps) {
        auto bitmap = std::make_shared<platform::Bitmap>(p.images[b.image], platform::PixelSnapping::Auto, b.smooth);
        bitmap->setX(b.x);
        bitmap->setY(b.y);
        bitmap->setScaleX(b.scale);
        bitmap->setScaleY(b.scale);
        bitmap->setRotation(b.degrees);
        stage->addChild(bitmap);
    }
    for (const ShapeItem& s : p.shapes) {
        auto shape = std::make_shared<platform::Shape>();
        platform::Graphics& g = shape->graphics();
        if (s.thickness > 0) g.lineStyle(s.thickness, s.stroke);
        switch (s.kind) {
            case ShapeKind::Rect: g.beginFill(s.fill); g.drawRect(s.x, s.y, s.w, s.h); g.endFill(); break;
            case ShapeKind::Circle: g.beginFill(s.fill); g.drawCircle(s.x + s.w / 2, s.y + s.w / 2, s.w / 2); g.endFill(); break;
            case ShapeKind::RoundRect: g.beginFill(s.fill); g.drawRoundRect(s.x, s.y, s.w, s.h, 12); g.endFill(); break;
            case ShapeKind::Line: g.moveTo(s.x, s.y); g.lineTo(s.x + s.w, s.y + s.h); break;
        }
        stage->addChild(shape);
    }
    return stage;
}

void BM_RenderOurs(benchmark::State& state) {
    platform::EventLoop::get().useManualClock();
    auto stage = buildStage(picture());
    PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
    platform::Renderer renderer;
    for (auto _ : state) {
        renderer.renderStage(*stage, target);
        benchmark::DoNotOptimize(target.surface());
    }
}

// --- cairo directly: the same drawing, written as one would by hand

void setRgb(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void drawBitmap(cairo_t* cr, const Picture& p, const BitmapItem& b) {
    cairo_surface_t* image = p.images[b.image]->surface();
    cairo_save(cr);
    cairo_translate(cr, b.x, b.y);
    cairo_rotate(cr, b.degrees * std::numbers::pi / 180);
    cairo_scale(cr, b.scale, b.scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_t* source = cairo_get_source(cr);
    cairo_pattern_set_filter(source, b.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);  // the edges of a rotated image stay sharp, as ours
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    cairo_fill(cr);
    cairo_restore(cr);
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_close_path(cr);
}

void drawShape(cairo_t* cr, const ShapeItem& s) {
    switch (s.kind) {
        case ShapeKind::Rect: cairo_rectangle(cr, s.x, s.y, s.w, s.h); break;
        case ShapeKind::Circle:
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.x + s.w / 2, s.y + s.w / 2, s.w / 2, 0, 2 * std::numbers::pi);
            cairo_close_path(cr);
            break;
        case ShapeKind::RoundRect: roundRectPath(cr, s.x, s.y, s.w, s.h, std::min({6.0, s.w / 2, s.h / 2})); break;
        case ShapeKind::Line: cairo_move_to(cr, s.x, s.y); cairo_line_to(cr, s.x + s.w, s.y + s.h); break;
    }
    if (s.kind != ShapeKind::Line) {
        setRgb(cr, s.fill);
        if (s.thickness > 0) cairo_fill_preserve(cr);
        else cairo_fill(cr);
    }
    if (s.thickness > 0) {
        setRgb(cr, s.stroke);
        cairo_stroke(cr);
    }
}

void drawDirectly(const Picture& p, PixelBuffer& target) {
    cairo_t* cr = cairo_create(target.surface());
    setRgb(cr, kBackground);
    cairo_paint(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2);
    for (const BitmapItem& b : p.bitmaps) drawBitmap(cr, p, b);
    for (const ShapeItem& s : p.shapes) drawShape(cr, s);
    cairo_destroy(cr);
    cairo_surface_flush(target.surface());
}

void BM_RenderCairo(benchmark::State& state) {
    PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
    for (auto _ : state) {
        drawDirectly(picture(), target);
        benchmark::DoNotOptimize(target.surface());
    }
}

// The share of pixels on which the two pictures differ visibly: shows that both sides
// draw the same thing.
double differingShare() {
    platform::EventLoop::get().useManualClock();
    auto stage = buildStage(picture());
    PixelBuffer ours(kWidth, kHeight, false, 0xFF000000), direct(kWidth, kHeight, false, 0xFF000000);
    platform::Renderer().renderStage(*stage, ours);
    drawDirectly(picture(), direct);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t a = ours.getPixel32(x, y), b = direct.getPixel32(x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 16) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return double(differing) / (kWidth * kHeight);
}

// --- a window's frames: the damage taken and drawn, as SdlWindow does

// Draws what changed since the last call into target, the way a window's frame does.
void drawFrame(platform::Stage& stage, PixelBuffer& target, const platform::Renderer& renderer) {
    if (auto area = stage.takeDamage({}, {0, 0, target.width(), target.height()}))
        renderer.renderStage(stage, target, {}, *area);
}

void BM_FrameOneMoved(benchmark::State& state) {
    platform::EventLoop::get().useManualClock();
    auto stage = buildStage(picture());
    PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
    platform::Renderer renderer;
    drawFrame(*stage, target, renderer);
    platform::DisplayObject& moving = *stage->getChildAt(kBitmaps / 2);
    const double home = moving.x();
    bool away = false;
    for (auto _ : state) {
        away = !away;
        moving.setX(home + (away ? 7 : 0));
        drawFrame(*stage, target, renderer);
        benchmark::DoNotOptimize(target.surface());
    }
}

void BM_FrameUnchanged(benchmark::State& state) {
    platform::EventLoop::get().useManualClock();
    auto stage = buildStage(picture());
    PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
    platform::Renderer renderer;
    drawFrame(*stage, target, renderer);
    for (auto _ : state) {
        drawFrame(*stage, target, renderer);
        benchmark::DoNotOptimize(target.surface());
    }
}

constexpr int kLabels = 200;

// 200 short labels over the stage, glowing or plain, redrawn whole each time.
void renderLabels(benchmark::State& state, bool glowing) {
    platform::EventLoop::get().useManualClock();
    platform::Stage stage(kWidth, kHeight);
    stage.setColor(kBackground);
    for (int i = 0; i < kLabels; ++i) {
        auto label = std::make_shared<platform::TextField>();
        label->setX(20 + (i % 10) * 125);
        label->setY(20 + (i / 10) * 38);
        label->setWidth(110);
        label->setHeight(26);
        label->setText("标签 label " + std::to_string(i));
        label->setTextColor(0xFFFFFF);
        if (glowing) {
            platform::GlowFilter glow;
            glow.color = 0xFFCC00;
            glow.blurX = glow.blurY = 6;
            label->setFilters({glow});
        }
        stage.addChild(label);
    }
    PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
    platform::Renderer renderer;
    for (auto _ : state) {
        renderer.renderStage(stage, target);
        benchmark::DoNotOptimize(target.surface());
    }
}

void BM_LabelsGlowing(benchmark::State& state) { renderLabels(state, true); }
void BM_LabelsPlain(benchmark::State& state) { renderLabels(state, false); }

// Processor time per second of wall time while the stage of 1,000 objects sits in a
// window (an SDL one when there is a display, else headless) on the real clock.
double idleShare(bool headless) {
    platform::EventLoop& loop = platform::EventLoop::get();
    loop.useRealClock();
    auto stage = buildStage(picture());
    platform::WindowRequest request;
    request.headless = headless;
    auto window = platform::WindowBackend::create(*stage, request);
    loop.runFor(500);  // the first frame and the window's own start-up
    auto usage = [] {
        rusage now{};
        getrusage(RUSAGE_SELF, &now);
        return now;
    };
    auto cpu = [](const rusage& u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const rusage start = usage();
    const auto wallStart = std::chrono::steady_clock::now();
    loop.runFor(3000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const rusage end = usage();
    const double share = (cpu(end) - cpu(start)) / wall;
    // Each time the process sleeps and is woken counts once: a loop that waits for
    // nothing wakes only for the one timer that ends the run.
    const double wakeups = double(end.ru_nvcsw - start.ru_nvcsw) / wall;
    std::printf("idle %s window: %.3f%% of a core, %.1f wake-ups a second (%s)\n", headless ? "headless" : "SDL",
                100 * share, wakeups, window->headless() ? "headless" : "with a display");
    window.reset();
    stage.reset();
    loop.useManualClock();
    return share;
}

BENCHMARK(BM_RenderOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_RenderCairo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_FrameOneMoved)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_FrameUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_LabelsGlowing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_LabelsPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);


}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("render ours/cairo", "BM_RenderOurs", "BM_RenderCairo");
    std::printf("pixels differing between the two pictures: %.3f%%\n", 100 * differingShare());
    reporter.printFineRatio("one object moved / full redraw", "BM_FrameOneMoved", "BM_RenderOurs");
    reporter.printFineRatio("unchanged frame / full redraw", "BM_FrameUnchanged", "BM_RenderOurs");
    reporter.printRatio("200 labels glowing / plain", "BM_LabelsGlowing", "BM_LabelsPlain");
    idleShare(true);
    if (platform::WindowBackend::displayAvailable()) idleShare(false);
    return 0;
}
