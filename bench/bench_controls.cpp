// A screen of 200 buttons and 200 input texts: what one hover and one typed character cost
// compared with redrawing the whole screen, both driven through the stage's input.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "RatioReporter.h"
#include "platform/core/EventLoop.h"
#include "platform/display/Keyboard.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/InputInjector.h"
#include "toolkit/bitmapui/HxButton.h"
#include "toolkit/bitmapui/HxText.h"

namespace {

using halvern::bitmapui::HxButton;
using halvern::bitmapui::HxText;
using platform::PixelBuffer;

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kControls = 200;

// Four 60 x 24 frames, each a different shade with a darker border.
std::shared_ptr<PixelBuffer> skin() {
    auto image = std::make_shared<PixelBuffer>(240, 24, true, 0);
    for (int f = 0; f < 4; ++f) {
        const std::uint32_t shade = 0xFF406080 + 0x00101010u * static_cast<std::uint32_t>(f);
        image->fillRect({double(f * 60), 0, 60, 24}, 0xFF202020);
        image->fillRect({double(f * 60 + 1), 1, 58, 22}, shade);
    }
    return image;
}

// Buttons fill the top half in a grid, input texts the bottom half.
std::unique_ptr<platform::Stage> buildScreen() {
    auto stage = std::make_unique<platform::Stage>(kWidth, kHeight);
    stage->setColor(0x303030);
    const auto frames = skin();
    for (int i = 0; i < kControls; ++i) {
        auto button = std::make_shared<HxButton>(HxButton::makeResource(*frames));
        button->setX(10 + (i % 20) * 63);
        button->setY(10 + (i / 20) * 38);
        button->setLable("按钮 " + std::to_string(i));
        stage->addChild(button);
    }
    for (int i = 0; i < kControls; ++i) {
        auto text = std::make_shared<HxText>("文字 " + std::to_string(i), 0x202020, 0xFFFFFF);
        text->setType(HxText::TYPE_INPUT);
        text->setSize(58, 24);
        text->setX(10 + (i % 20) * 63);
        text->setY(410 + (i / 20) * 38);
        stage->addChild(text);
    }
    return stage;
}

void drawFrame(platform::Stage& stage, PixelBuffer& target, const platform::Renderer& renderer) {
    if (auto area = stage.takeDamage({}, {0, 0, target.width(), target.height()}))
        renderer.renderStage(stage, target, {}, *area);
}

void BM_FullRedraw(benchmark::State& state) {
    platform::EventLoop::get().useManualClock();
    auto stage = buildScreen();
    PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
    platform::Renderer renderer;
    for (auto _ : state) {
        renderer.renderStage(*stage, target);
        benchmark::DoNotOptimize(target.surface());
    }
}

// The pointer moves onto one button and off it again: its frame changes each time.
void BM_HoverOneButton(benchmark::State& state) {
    platform::EventLoop::get().useManualClock();
    auto stage = buildScreen();
    PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
    platform::Renderer renderer;
    platform::testing::InputInjector input(*stage);
    input.move(5, 5);
    drawFrame(*stage, target, renderer);
    bool over = false;
    for (auto _ : state) {
        over = !over;
        input.move(over ? 40 : 5, over ? 20 : 5);
        drawFrame(*stage, target, renderer);
        benchmark::DoNotOptimize(target.surface());
    }
}

// The pointer moves within one button: the dispatcher's hit testing and notifications
// alone, with nothing to redraw. Subtracted from the hover, it leaves the frame's cost.
void BM_PointerMoveOnly(benchmark::State& state) {
    platform::EventLoop::get().useManualClock();
    auto stage = buildScreen();
    PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
    platform::Renderer renderer;
    platform::testing::InputInjector input(*stage);
    input.move(40, 20);
    drawFrame(*stage, target, renderer);
    bool left = false;
    for (auto _ : state) {
        left = !left;
        input.move(left ? 30 : 40, 20);
        drawFrame(*stage, target, renderer);
        benchmark::DoNotOptimize(target.surface());
    }
}

// Layouts made so far by all texts of the screen.
std::uint64_t layoutsOnScreen(const platform::Stage& stage) {
    std::uint64_t layouts = 0;
    for (const auto& child : stage.children()) {
        if (const auto* text = dynamic_cast<const HxText*>(child.get())) layouts += text->textField()->layoutCount();
    }
    return layouts;
}

// One character typed into the focused input text, then taken back with backspace. The
// "layouts" counter tells how many texts each edit laid out (1 when only the edited one).
void BM_TypeOneCharacter(benchmark::State& state) {
    platform::EventLoop::get().useManualClock();
    auto stage = buildScreen();
    PixelBuffer target(kWidth, kHeight, false, 0xFF000000);
    platform::Renderer renderer;
    platform::testing::InputInjector input(*stage);
    input.click(40, 420);
    drawFrame(*stage, target, renderer);
    bool typed = false;
    const std::uint64_t layoutsBefore = layoutsOnScreen(*stage);
    for (auto _ : state) {
        typed = !typed;
        if (typed) input.type("字");
        else input.key(platform::Keyboard::BACKSPACE);
        drawFrame(*stage, target, renderer);
        benchmark::DoNotOptimize(target.surface());
    }
    state.counters["layouts"] = benchmark::Counter(double(layoutsOnScreen(*stage) - layoutsBefore),
                                                   benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_HoverOneButton)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_PointerMoveOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_TypeOneCharacter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printFineRatio("hover one button / full redraw", "BM_HoverOneButton", "BM_FullRedraw");
    const double hover = reporter.mean("BM_HoverOneButton"), move = reporter.mean("BM_PointerMoveOnly");
    const double full = reporter.mean("BM_FullRedraw");
    if (hover > 0 && move > 0 && full > 0)
        std::printf("hover frame change without the pointer dispatch / full redraw ratio: %.4f\n", (hover - move) / full);
    reporter.printFineRatio("pointer move without redraw / full redraw", "BM_PointerMoveOnly", "BM_FullRedraw");
    reporter.printFineRatio("type one character / full redraw", "BM_TypeOneCharacter", "BM_FullRedraw");
    return 0;
}
