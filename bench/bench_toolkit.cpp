// The skinned backgrounds and the layout reader:
// - a window resized through 100 sizes up to 1280 x 800, against the same nine cells
//   painted directly with cairo into a buffer of each size; idle frames re-render nothing;
// - mirror boxes and mirror bars resized without cutting their pieces again (counted);
// - a layout document of these components with atlas skins, read and built, against a
//   pugixml parse and walk of the same text, at 100, 1,000 and 10,000 elements; destroying
//   the tree is timed apart, and the heap a built component holds is printed.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"
#include "toolkit/bitmapui/HxWindow.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/bitmapui/ScaleBitmap.h"
#include "toolkit/bitmapui/ToolkitContext.h"
#include "toolkit/manager/UiResource.h"

#include "RatioReporter.h"

namespace {

using halvern::bitmapui::HxComponent;
using platform::PixelBuffer;

constexpr int kSizes = 100;
constexpr int kSkin = 96, kCut = 16;  // a 96 x 96 panel, grid from 16 to 80

// Makes an opaque gradient: red is x * 5 and green y * 3, each wrapped to 8 bits, with blue 0.
// Pixel (10, 20) becomes 0xFF323C00, and at x = 52 red wraps from 260 to 4. Neighbouring pixels
// differ, so the cells cut from it are not flat colour.
std::shared_ptr<PixelBuffer> skin(int w, int h) {
    auto image = std::make_shared<PixelBuffer>(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel32(x, y, 0xFF000000u | std::uint32_t((x * 5) & 0xFF) << 16 | std::uint32_t((y * 3) & 0xFF) << 8);
    return image;
}

// The i-th of the 100 sizes, growing to 1280 x 800.
std::pair<int, int> sizeAt(int i) { return {kSkin + (1280 - kSkin) * (i + 1) / kSizes, kSkin + (800 - kSkin) * (i + 1) / kSizes}; }

void BM_WindowResizeOurs(benchmark::State& state) {
    // The rectangle gives position and extent, not two corners: 16, 16, 64, 64. The 64 is the
    // 96-pixel panel less a 16-pixel border on both sides.
    auto window = std::make_shared<halvern::bitmapui::HxWindow>(skin(kSkin, kSkin),
                                                                platform::Rect{kCut, kCut, kSkin - 2 * kCut, kSkin - 2 * kCut},
                                                                kSkin, kSkin);
    for (auto _ : state)
        for (int i = 0; i < kSizes; ++i) {
            // Sizes run from 107 x 103 at i = 0 (96 + 1184 / 100 and 96 + 704 / 100, rounded down)
            // to 1280 x 800 at i = 99. The next iteration then drops back to the smallest, so
            // successive sizes always differ. One iteration is 100 resizes.
            const auto [w, h] = sizeAt(i);
            window->setSize(w, h);
            // Fetching the bitmap after each resize also counts a background that is rendered only
            // when asked for.
            benchmark::DoNotOptimize(window->background()->bitmapData().get());
        }
}
BENCHMARK(BM_WindowResizeOurs)->Unit(benchmark::kMillisecond);

// The same nine cells, cut once, tiled with cairo into a new buffer of each size.
void BM_WindowResizeCairo(benchmark::State& state) {
    const auto source = skin(kSkin, kSkin);
    // The cut positions 0, 16, 80 and 96 serve both axes, since the panel is square: cell c spans
    // edges[c] to edges[c + 1].
    const int edges[4] = {0, kCut, kSkin - kCut, kSkin};
    std::vector<cairo_surface_t*> cells;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            // Cells are stored column by column, so cell (c, r) sits at index c * 3 + r; the
            // drawing loop below relies on that order.
            cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, edges[c + 1] - edges[c], edges[r + 1] - edges[r]);
            cairo_t* cr = cairo_create(cell);
            // The negative offset moves the wanted part of the panel to the cell's origin. For c =
            // 1, r = 2 the source shifts by (-16, -80) into a 64 x 16 cell.
            cairo_set_source_surface(cr, source->surface(), -edges[c], -edges[r]);
            // Copies colour and alpha as they are instead of blending them over the empty cell.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            cells.push_back(cell);
        }
    for (auto _ : state)
        for (int i = 0; i < kSizes; ++i) {
            const auto [w, h] = sizeAt(i);
            // The borders keep their 16 pixels and the middle takes up the rest: at 107 x 103 the
            // columns break at 0, 16, 91 and 107, the rows at 0, 16, 87 and 103.
            const int tx[4] = {0, kCut, w - kCut, w}, ty[4] = {0, kCut, h - kCut, h};
            // Allocating the target is timed on purpose: the comparison is with a new buffer for
            // each size.
            cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(target);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) {
                    cairo_pattern_t* p = cairo_pattern_create_for_surface(cells[c * 3 + r]);
                    // Repeats the cell instead of scaling it. At width 107 the middle is 75 pixels
                    // wide, so the 64-pixel cell appears once in full, followed by its first 11
                    // columns.
                    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
                    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
                    cairo_matrix_t m;
                    // A pattern matrix maps target coordinates to pattern coordinates, hence the
                    // minus signs: the point (tx[c], ty[r]) must land on the cell's (0, 0).
                    // Without it the tiling would start at the target's origin and the borders
                    // would be out of step.
                    cairo_matrix_init_translate(&m, -tx[c], -ty[r]);
                    cairo_pattern_set_matrix(p, &m);
                    cairo_set_source(cr, p);
                    cairo_rectangle(cr, tx[c], ty[r], tx[c + 1] - tx[c], ty[r + 1] - ty[r]);
                    cairo_fill(cr);
                    // The context holds its own reference to its source, so this gives up only the
                    // loop's reference.
                    cairo_pattern_destroy(p);
                }
            cairo_destroy(cr);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
            cairo_surface_destroy(target);
        }
    for (auto* cell : cells) cairo_surface_destroy(cell);
}
BENCHMARK(BM_WindowResizeCairo)->Unit(benchmark::kMillisecond);

// Frame ticks of a stage holding a resized window: the background buffer stays the one
// rendered by the last resize (counted: rerenders).
void BM_WindowIdleFrames(benchmark::State& state) {
    platform::EventLoop& loop = platform::EventLoop::get();
    // The clock is switched to manual before the stage is made; the loop below then moves it on
    // itself, 20 per iteration.
    loop.useManualClock();
    platform::Stage stage(1280, 800);
    auto window = std::make_shared<halvern::bitmapui::HxWindow>(skin(kSkin, kSkin),
                                                                platform::Rect{kCut, kCut, kSkin - 2 * kCut, kSkin - 2 * kCut},
                                                                kSkin, kSkin);
    stage.addChild(window);
    window->setSize(1280, 800);
    // Taken after the resize above, so that resize does not count. The check goes by buffer
    // address: the counter grows when the window holds a buffer other than this one.
    const PixelBuffer* rendered = window->background()->bitmapData().get();
    std::int64_t rerenders = 0;
    for (auto _ : state) {
        loop.advance(20);
        if (window->background()->bitmapData().get() != rendered) ++rerenders;
    }
    state.counters["rerenders"] = static_cast<double>(rerenders);
}
BENCHMARK(BM_WindowIdleFrames);

// The pieces of a resized box or bar are the ones cut when its skin arrived.
template <class Make>
void resizeWithoutRecutting(benchmark::State& state, Make make) {
    const std::shared_ptr<HxComponent> component = make();
    // This has to be a copy. A reference could end up naming the same list that is read after the
    // resizes, and comparing a list with itself would report 0 whatever happened.
    const HxComponent::ResourceList cut = *component->resource();
    for (auto _ : state)
        for (int i = 0; i < kSizes; ++i) {
            const auto [w, h] = sizeAt(i);
            component->setSize(w, h);
        }
    int recut = 0;
    const auto& now = *component->resource();
    // Each comparison adds 1 when an entry has changed, so 0 means every piece survived all the
    // resizes. The component must keep at least as many entries as it started with, because the
    // loop runs over the old count.
    for (std::size_t i = 0; i < cut.size(); ++i) recut += now[i] != cut[i];
    state.counters["recut_pieces"] = recut;
}

void BM_MirrorBoxResize(benchmark::State& state) {
    resizeWithoutRecutting(state, [] {
        return std::make_shared<halvern::bitmapui::HxMirrorBox>(halvern::bitmapui::HxMirrorBox::makeResource(*skin(40, 40), 20, 20));
    });
}
BENCHMARK(BM_MirrorBoxResize)->Unit(benchmark::kMillisecond);

void BM_MirrorLoopResize(benchmark::State& state) {
    resizeWithoutRecutting(state, [] {
        // The bar is created empty and gets its pieces from setup(), so that call must come before
        // the helper copies the resource list. The mirror box above takes its pieces in the
        // constructor instead.
        auto bar = std::make_shared<halvern::bitmapui::HxMirrorLoop>();
        bar->setup(*halvern::bitmapui::HxMirrorLoop::makeResource(*skin(48, 24), 24));
        return bar;
    });
}
BENCHMARK(BM_MirrorLoopResize)->Unit(benchmark::kMillisecond);

// --- reading layouts

void installAtlas() {
    // The benchmark library may call a benchmark function several times while it settles on an
    // iteration count, and several callers need the atlas. The flag makes every call after the
    // first return at once.
    static bool installed = false;
    if (installed) return;
    installed = true;
    auto& atlas = halvern::manager::UiResource::me();
    // The regions lie side by side without overlapping, and all fit the 256 x 160 image supplied
    // below; the widest, ui/loop.png, ends at x = 216. The names must match the file and src
    // attributes that the layout texts use.
    atlas.conf(
        "<data nameString='bench'>"
        "<res path='ui/panel.png' name='ui/panel.png' type='1' posx='0' posy='0' w='96' h='96' cutx1='16' cuty1='16' cutx2='80' cuty2='80'/>"
        "<res path='ui/dialog.png' name='ui/dialog.png' type='3' posx='96' posy='0' w='40' h='40' cutx1='20' cuty1='20' cutx2='0' cuty2='0'/>"
        "<res path='ui/hbar.png' name='ui/hbar.png' type='5' posx='96' posy='40' w='48' h='24' cutx1='24' cuty1='0' cutx2='0' cuty2='0'/>"
        "<res path='ui/loop.png' name='ui/loop.png' type='26' posx='96' posy='64' w='120' h='24' cutx1='12' cuty1='0' cutx2='108' cuty2='0'/>"
        "<res path='ui/star.png' name='ui/star.png' type='2' posx='0' posy='96' w='40' h='40' cutx1='0' cuty1='0' cutx2='0' cuty2='0'/>"
        "</data>");
    atlas.bitmapdata(skin(256, 160));
}

// n elements, the six kinds in turn, at modest sizes.
std::string layoutText(int n) {
    const char* kinds[] = {
        "<HxWindow name='w{}' x='10' y='20' width='160' height='120' file='ui/panel.png' origW='96' origH='96'/>",
        "<HxMirrorBox name='b{}' x='10' y='20' width='120' height='80' file='ui/dialog.png' cutx='20' cuty='20'/>",
        "<HxMirrorLoop name='m{}' x='10' y='20' width='200' height='24' file='ui/hbar.png' cutsize='24'/>",
        "<HxLoop name='l{}' x='10' y='20' width='200' height='24' file='ui/loop.png' cutsize1='12' cutsize2='108'/>",
        "<HxBitmap name='p{}' x='10' y='20' src='ui/star.png' buttonMode='1' script='open {}'/>",
        "<HxShape name='s{}' x='10' y='20' width='80' height='40' fillColor='0xFF8800' fillAlpha='1'/>",
    };
    std::string text = "<root nameString='bench'>";
    for (int i = 0; i < n; ++i) {
        // The kinds take turns, so a count divisible by 6 holds equally many of each.
        std::string element = kinds[i % 6];
        // Replaces every placeholder, since the bitmap element has two: for i = 4 it gets name
        // 'p4' and script 'open 4'. The loop ends because the digits put in never form a new "{}".
        for (std::size_t at; (at = element.find("{}")) != std::string::npos;) element.replace(at, 2, std::to_string(i));
        text += element;
    }
    return text + "</root>";
}

// Builds the document's elements into a new host.
std::shared_ptr<platform::DrawingContainer> buildLayout(const platform::XmlDocument& document) {
    auto host = std::make_shared<platform::DrawingContainer>();
    // The name string is read once from the root and handed to the reader with every element.
    const std::string nameString = document.root().attribute("nameString");
    // An element for which the reader returns null is skipped, so the host can end up with fewer
    // children than the document has elements.
    for (const auto& element : document.root().children())
        if (auto component = halvern::bitmapui::LayoutReader::getCompoentByXML(element, host, "", nameString))
            host->addChild(component);
    return host;
}

std::shared_ptr<platform::DrawingContainer> readLayout(const std::string& text) {
    // The parsed document is a temporary that dies before this function returns. Freeing it is
    // therefore part of the read time, and is already over when BM_DestroyLayout starts its clock.
    return buildLayout(platform::XmlDocument::parse(text));
}

// Returns seconds, the unit SetIterationTime expects. The steady clock does not jump when the
// system time is adjusted.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Read and build alone: the tree of the previous iteration is destroyed outside the time.
void BM_ReadLayoutOurs(benchmark::State& state) {
    installAtlas();
    const std::string text = layoutText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto host = readLayout(text);
        // The time is reported while host is still alive; the tree goes at the end of the loop
        // body, after the measurement.
        state.SetIterationTime(secondsSince(start));
        benchmark::DoNotOptimize(host->numChildren());
    }
    // Gives the element count to the complexity fit, which tests the three sizes against linear
    // growth.
    state.SetComplexityN(state.range(0));
}
// UseManualTime makes the library take the reported times. Without it, the destruction at the end
// of each iteration would be counted too.
BENCHMARK(BM_ReadLayoutOurs)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity(benchmark::oN);

// Destroying a built tree alone.
void BM_DestroyLayout(benchmark::State& state) {
    installAtlas();
    const std::string text = layoutText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto host = readLayout(text);
        const auto start = std::chrono::steady_clock::now();
        // Releases the tree here, inside the measured span, and not at the end of the scope, where
        // it would come after the time is reported.
        host.reset();
        state.SetIterationTime(secondsSince(start));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DestroyLayout)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity(benchmark::oN);

// Bytes of heap in use (small blocks and mapped large ones).
std::size_t heapInUse() {
    // The fields of mallinfo2 are size_t, whereas those of the older mallinfo are int and wrap on
    // large heaps.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap a built tree of n elements holds per component, in KiB.
double heapPerComponent(const std::string& text, int n) {
    // Must come before the first reading, or the shared atlas would be charged to the components.
    installAtlas();
    const auto document = platform::XmlDocument::parse(text);  // the text's own share is left out
    const std::size_t before = heapInUse();
    // Held in a local so that the tree is still alive at the second reading; a discarded result
    // would already have been freed.
    const auto host = buildLayout(document);
    const std::size_t after = heapInUse();
    // Converted to double before subtracting, because the unsigned difference would wrap to a huge
    // number if the heap had shrunk. As an example, 12,288,000 bytes over 6,000 elements is 2,048
    // each, printed as 2.00 KiB.
    return (double(after) - double(before)) / n / 1024;
}

// Plain components: no skin of their own (an atlas picture, a filled shape).
std::string plainLayoutText(int n) {
    std::string text = "<root nameString='bench'>";
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(i);
        // Odd numbers become pictures and even ones shapes, so an even n gives half of each.
        text += i % 2 ? "<HxBitmap name='p" + id + "' x='10' y='20' src='ui/star.png' buttonMode='1' script='open " + id + "'/>"
                      : "<HxShape name='s" + id + "' x='10' y='20' width='80' height='40' fillColor='0xFF8800' fillAlpha='1'/>";
    }
    return text + "</root>";
}

// The peer: pugixml parses the text and every element's attributes are read.
void BM_ReadLayoutPugixml(benchmark::State& state) {
    const std::string text = layoutText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Created anew in every iteration, so both building and freeing the pugixml tree are in
        // the peer's time.
        pugi::xml_document document;
        // load_buffer works on its own copy of the text, which leaves the string intact for the
        // next iteration.
        document.load_buffer(text.data(), text.size());
        double sum = 0;
        std::size_t chars = 0;
        for (const auto& element : document.document_element().children())
            for (const auto& attribute : element.attributes()) {
                // Every value is both converted to a number and measured as text. Values that are
                // not numbers, such as names, simply add 0.
                sum += attribute.as_double();
                chars += std::char_traits<char>::length(attribute.value());
            }
        // Keeps the totals in use, so the compiler cannot drop the walk over the attributes.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadLayoutPugixml)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("window resize ours/cairo", "BM_WindowResizeOurs", "BM_WindowResizeCairo");
    for (const char* n : {"100", "1000", "10000"}) {
        reporter.printRatio(std::string("layout of ") + n + " ours/pugixml", std::string("BM_ReadLayoutOurs/") + n,
                            std::string("BM_ReadLayoutPugixml/") + n);
        // The peer has no separate timing for destruction, so the divisor is its whole parse and
        // walk at the same size.
        reporter.printRatio(std::string("destroying a layout of ") + n + " / pugixml", std::string("BM_DestroyLayout/") + n,
                            std::string("BM_ReadLayoutPugixml/") + n);
    }
    // Divisible by both 6 and 2: the first sample holds 1,000 of each of the six kinds, the second
    // 3,000 pictures and 3,000 shapes.
    constexpr int kHeapSample = 6000;
    // The text and the count must come from the same n, because the count is the divisor. The text
    // itself lives through both heap readings and so adds nothing to the difference.
    std::printf("heap per component, the six kinds: %.2f KiB\n", heapPerComponent(layoutText(kHeapSample), kHeapSample));
    std::printf("heap per plain component (pictures and shapes): %.2f KiB\n",
                heapPerComponent(plainLayoutText(kHeapSample), kHeapSample));
    return 0;
}
