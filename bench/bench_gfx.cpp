// copyPixels against memcpy of the same bytes: a replacing copy between buffers of one
// format should cost what moving the memory costs. encodePng against cairo's own PNG
// writer on the same picture. Prints the ratios after the runs.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"

#include "RatioReporter.h"

namespace {

// 1024 * 1024 pixels of 4 bytes are 4,194,304 bytes, the amount moved by each round of both
// copyPixels and memcpyPixels, so their times compare directly.
constexpr int kSide = 1024;
constexpr std::size_t kBytes = std::size_t(kSide) * kSide * 4;

void copyPixels(benchmark::State& state) {
    // The alpha of 0x80 makes the source half transparent, so the merging run has real blending to
    // do instead of an opaque picture that could simply be copied.
    platform::PixelBuffer source(kSide, kSide, true, 0x80336699);
    platform::PixelBuffer destination(kSide, kSide, true, 0);
    bool merge = state.range(0) != 0;
    for (auto _ : state) {
        destination.copyPixels(source, source.rect(), {0, 0}, merge);
        // Makes the compiler treat memory as read here, so the writes of the copy cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
// The argument's name becomes part of the benchmark's name, copyPixels/merge:0 and
// copyPixels/merge:1, and main looks the results up by exactly these strings.
BENCHMARK(copyPixels)->ArgName("merge")->Arg(0)->Arg(1);

// Not whole rows: one copy per row.
void copyInnerPixels(benchmark::State& state) {
    platform::PixelBuffer source(kSide, kSide, true, 0x80336699);
    platform::PixelBuffer destination(kSide, kSide, true, 0);
    for (auto _ : state) {
        // Leaves out a border of one pixel, so the copied rows of 1022 pixels do not adjoin in
        // memory and cannot be moved as one block. The bytes reported are therefore 1022 * 1022 *
        // 4.
        destination.copyPixels(source, {1, 1, kSide - 2, kSide - 2}, {1, 1});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * (kSide - 2) * (kSide - 2) * 4);
}
BENCHMARK(copyInnerPixels);

void memcpyPixels(benchmark::State& state) {
    std::vector<std::uint32_t> source(std::size_t(kSide) * kSide, 0x80336699);
    // The vector is filled with zeros here, so its memory has been written once before timing
    // starts and the loop measures the copy alone.
    std::vector<std::uint32_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(memcpyPixels);

// A screenshot-like picture: flat areas, gradients and some translucent pixels.
std::unique_ptr<platform::PixelBuffer> screenshotLike(bool transparent) {
    auto image = std::make_unique<platform::PixelBuffer>(kSide, kSide, transparent, 0xFFF0F0F0);
    // Draws only every fourth row; the three between keep the flat background, which gives the
    // encoder both plain and changing rows.
    for (int y = 0; y < kSide; y += 4)
        for (int x = 0; x < kSide; ++x) {
            // With transparency, every second stripe of 64 columns is half transparent: x = 70
            // gives 70 / 64 = 1, odd, so alpha 0x80, while x = 130 gives 2 and stays opaque. The
            // rectangle filled afterwards is opaque in both variants.
            const std::uint32_t alpha = transparent && (x / 64) % 2 ? 0x80000000 : 0xFF000000;
            image->setPixel32(x, y, alpha | std::uint32_t(x % 256) << 16 | std::uint32_t(y % 256) << 8 | 0x40);
        }
    image->fillRect({100, 100, 400, 300}, 0xFF3366CC);
    return image;
}

void encodePng(benchmark::State& state) {
    // The picture is built before the loop, so only the encoding is timed.
    const auto image = screenshotLike(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(platform::ImageCodec::encodePng(*image));
}
BENCHMARK(encodePng)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// cairo delivers the PNG in pieces, and each is added to the end of the vector passed as closure.
// Any status but success would make cairo stop writing.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<unsigned char>*>(closure)->insert(static_cast<std::vector<unsigned char>*>(closure)->end(), data,
                                                             data + length);
    return CAIRO_STATUS_SUCCESS;
}

// cairo writes what the surface holds: always with alpha, since our buffers are ARGB32.
void cairoWritePng(benchmark::State& state) {
    const auto image = screenshotLike(state.range(0) != 0);
    for (auto _ : state) {
        // A new vector each round: appendBytes only ever adds, so a kept one would grow with every
        // iteration.
        std::vector<unsigned char> encoded;
        cairo_surface_write_to_png_stream(image->surface(), appendBytes, &encoded);
        benchmark::DoNotOptimize(encoded.data());
    }
}
// Same arguments and argument name as encodePng, so that each variant has its counterpart for the
// ratios in main.
BENCHMARK(cairoWritePng)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("copyPixels/memcpy", "copyPixels/merge:0", "memcpyPixels");
    reporter.printRatio("copyPixels with mergeAlpha/memcpy", "copyPixels/merge:1", "memcpyPixels");
    reporter.printRatio("encodePng/cairo PNG writer, opaque", "encodePng/alpha:0", "cairoWritePng/alpha:0");
    reporter.printRatio("encodePng/cairo PNG writer, with alpha", "encodePng/alpha:1", "cairoWritePng/alpha:1");
    return 0;
}
