// Laying out and drawing 200 short labels of mixed Latin and Chinese text, the way a
// classroom screen is full of them, through TextField and through pango directly (the
// peer: the same layouts and drawing without a display tree). Prints the ratios after
// the runs.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Renderer.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/TextField.h"
#include "platform/gfx/PixelBuffer.h"

#include "RatioReporter.h"

namespace {

// Every list, grid and item count here runs to this number, and labels() must return at least as
// many strings, because the loops index them without a check.
constexpr int kLabels = 200;
constexpr const char* kFont = "微软雅黑";
constexpr double kSize = 14;

// The round shifts the trailing number and leaves the word alone: index 5 gives "老师 Teacher 5" in
// round 0 and "老师 Teacher 6" in round 1. Two rounds thus differ at every index while the texts
// stay nearly the same length.
std::vector<std::string> labels(int round) {
    const char* words[] = {"课程 Lesson ", "凸透镜 Convex lens ", "量角器 Protractor ", "钢琴 Piano key ",
                           "学生 Student ", "老师 Teacher "};
    std::vector<std::string> out;
    for (int i = 0; i < kLabels; ++i) out.push_back(words[i % 6] + std::to_string(i + round));
    return out;
}

struct LabelScreen {
    std::shared_ptr<platform::DrawingContainer> root = std::make_shared<platform::DrawingContainer>();
    std::vector<std::shared_ptr<platform::TextField>> fields;

    LabelScreen() {
        platform::TextFormat format;
        format.font = kFont;
        format.size = kSize;
        for (int i = 0; i < kLabels; ++i) {
            auto field = std::make_shared<platform::TextField>();
            field->setDefaultTextFormat(format);
            // Eight columns of 160 by 32 cells. 200 labels fill 25 rows, so the last field starts
            // at (1120, 768) and ends at (1276, 796), just inside the 1280 x 800 target that
            // drawLabels uses.
            field->setX((i % 8) * 160);
            field->setY((i / 8) * 32);
            field->setWidth(156);
            field->setHeight(28);
            root->addChild(field);
            fields.push_back(field);
        }
    }
};

// New text in every label: each one is laid out again.
void layoutLabels(benchmark::State& state) {
    LabelScreen screen;
    // Both sets of strings are built before the loop, so making them is not timed.
    auto a = labels(0), b = labels(1);
    bool flip = false;
    for (auto _ : state) {
        // Alternating the sets gives each field a text other than the one it holds. Setting the
        // same text again could measure a shortcut instead of a layout.
        const auto& texts = flip ? a : b;
        flip = !flip;
        for (int i = 0; i < kLabels; ++i) {
            screen.fields[i]->setText(texts[i]);
            // Reading the width inside the loop also counts layout work that is put off until a
            // measure is asked for.
            benchmark::DoNotOptimize(screen.fields[i]->textWidth());
        }
    }
    // Counts labels, not passes, so the reported rate is labels per second.
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(layoutLabels)->Unit(benchmark::kMicrosecond);

// The labels kept: drawing reuses their layouts.
void drawLabels(benchmark::State& state) {
    LabelScreen screen;
    auto texts = labels(0);
    // The texts are set before timing starts, so the loop holds drawing alone.
    for (int i = 0; i < kLabels; ++i) screen.fields[i]->setText(texts[i]);
    platform::PixelBuffer target(1280, 800, false, 0xFFFFFFFF);
    platform::Renderer renderer;
    for (auto _ : state) {
        renderer.render(*screen.root, target);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(drawLabels)->Unit(benchmark::kMicrosecond);

// Owns the font map, context and description behind each layout. The member order matters: the
// context is created from the map, so the map must be declared first.
struct PangoPeer {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* font = pango_font_description_new();

    PangoPeer() {
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
        pango_font_description_set_family(font, kFont);
        // An absolute size is in device units, not points, so no resolution scaling applies. Pango
        // counts in 1/1024 of a unit: 14 becomes 14,336.
        pango_font_description_set_absolute_size(font, kSize * PANGO_SCALE);
    }
    ~PangoPeer() {
        pango_font_description_free(font);
        g_object_unref(context);
        g_object_unref(map);
    }
    // The caller owns the returned layout and must release it with g_object_unref. Pango copies
    // the text, so the string may go away first; the length passed is in bytes, not characters.
    PangoLayout* layout(const std::string& text) const {
        PangoLayout* l = pango_layout_new(context);
        pango_layout_set_font_description(l, font);
        pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
        return l;
    }
};

void pangoLayoutLabels(benchmark::State& state) {
    PangoPeer peer;
    auto a = labels(0), b = labels(1);
    bool flip = false;
    for (auto _ : state) {
        const auto& texts = flip ? a : b;
        flip = !flip;
        for (const std::string& text : texts) {
            PangoLayout* l = peer.layout(text);
            int w = 0, h = 0;
            // Pango lays text out lazily. Asking for the size forces the work, and without this
            // call the loop would time little more than creating objects.
            pango_layout_get_pixel_size(l, &w, &h);
            benchmark::DoNotOptimize(w);
            g_object_unref(l);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(pangoLayoutLabels)->Unit(benchmark::kMicrosecond);

void pangoDrawLabels(benchmark::State& state) {
    PangoPeer peer;
    std::vector<PangoLayout*> layouts;
    // These layouts are laid out when first shown and reused in later passes, which matches the
    // kept labels of drawLabels.
    for (const std::string& text : labels(0)) layouts.push_back(peer.layout(text));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 800);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        for (int i = 0; i < kLabels; ++i) {
            // cairo_clip can only narrow the current clip. Without the save and restore, the
            // second label's clip would be intersected with the first's, leaving nothing to draw
            // on.
            cairo_save(cr);
            cairo_rectangle(cr, (i % 8) * 160, (i / 8) * 32, 156, 28);
            cairo_clip(cr);
            // The text starts 2 pixels inside its cell: label 9 is clipped at (160, 32) and drawn
            // from (162, 34).
            cairo_move_to(cr, (i % 8) * 160 + 2, (i / 8) * 32 + 2);
            cairo_set_source_rgb(cr, 0, 0, 0);
            pango_cairo_show_layout(cr, layouts[static_cast<std::size_t>(i)]);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        // Completes any pending drawing to the surface, so that its cost falls within the pass.
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(surface);
    for (PangoLayout* l : layouts) g_object_unref(l);
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(pangoDrawLabels)->Unit(benchmark::kMicrosecond);

// 256 KB of "<br>" (65,536 lines) in one field of a screen: drawing costs what shows, not
// what the field holds; setting the text lays all of it out once.
std::string longHtml() {
    // 65,536 tags of 4 bytes make 262,144 bytes, the 256 KB named above.
    std::string html;
    for (int i = 0; i < 65'536; ++i) html += "<br>";
    return html;
}

void setLongHtml(benchmark::State& state) {
    const std::string html = longHtml();
    platform::TextField field;
    for (auto _ : state) {
        field.setHtmlText(html);
        benchmark::DoNotOptimize(field.textHeight());
    }
}
BENCHMARK(setLongHtml)->Unit(benchmark::kMillisecond);

void drawLongHtml(benchmark::State& state) {
    auto field = std::make_shared<platform::TextField>();
    // The field is exactly as large as the target buffer. It is rendered as the root itself,
    // without a container around it.
    field->setWidth(400);
    field->setHeight(300);
    field->setHtmlText(longHtml());
    platform::PixelBuffer target(400, 300, false, 0xFFFFFFFF);
    platform::Renderer renderer;
    for (auto _ : state) {
        renderer.render(*field, target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawLongHtml)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    // The ratios need results from finished runs, so a failed run ends the program with status 1
    // before any is printed.
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("layoutLabels/pangoLayoutLabels", "layoutLabels", "pangoLayoutLabels");
    reporter.printRatio("drawLabels/pangoDrawLabels", "drawLabels", "pangoDrawLabels");
    return 0;
}
