// A window's frames on a big screen: 10,000 toolkit components (100 skinned panels of 99
// small components each: icons, shapes, mirror boxes, bars, loops; or as many side by side)
// built from a layout on a 1920 x 1080 stage. One component moved and an unchanged frame
// are each measured against a full redraw of the same stage, in one run, as SdlWindow
// draws them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/EventLoop.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/manager/UiResource.h"

#include "RatioReporter.h"

namespace {

using platform::PixelBuffer;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kPanelColumns = 10, kPanelRows = 10, kPerPanel = 99;
constexpr int kPanelWidth = kWidth / kPanelColumns, kPanelHeight = kHeight / kPanelRows;  // 192 x 108
constexpr int kCellColumns = 11, kCellWidth = 17, kCellHeight = 12;

std::shared_ptr<PixelBuffer> atlasImage() {
    auto image = std::make_shared<PixelBuffer>(64, 64, true, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image->setPixel32(x, y, 0xFF000000u | std::uint32_t((x * 7) & 0xFF) << 16 | std::uint32_t((y * 5) & 0xFF) << 8 | 0x40);
    return image;
}

void installAtlas() {
    auto& atlas = halvern::manager::UiResource::me();
    atlas.conf(
        "<data nameString='frames'>"
        "<res path='ui/panel.png' name='ui/panel.png' type='1' posx='0' posy='0' w='32' h='32' cutx1='8' cuty1='8' cutx2='24' cuty2='24'/>"
        "<res path='ui/box.png' name='ui/box.png' type='3' posx='32' posy='0' w='8' h='8' cutx1='4' cuty1='4' cutx2='0' cuty2='0'/>"
        "<res path='ui/bar.png' name='ui/bar.png' type='5' posx='32' posy='8' w='12' h='6' cutx1='4' cuty1='0' cutx2='0' cuty2='0'/>"
        "<res path='ui/loop.png' name='ui/loop.png' type='26' posx='32' posy='16' w='12' h='6' cutx1='3' cuty1='0' cutx2='9' cuty2='0'/>"
        "<res path='ui/star.png' name='ui/star.png' type='2' posx='48' posy='0' w='12' h='12' cutx1='0' cuty1='0' cutx2='0' cuty2='0'/>"
        "</data>");
    atlas.bitmapdata(atlasImage());
}

// A small component of the kind, named by its number, at x, y.
std::string smallComponent(int number, int kind, int x, int y) {
    const std::string at =
        "name='c" + std::to_string(number) + "' x='" + std::to_string(x) + "' y='" + std::to_string(y) + "'";
    switch (kind % 5) {
    case 0: return "<HxBitmap " + at + " src='ui/star.png'/>";
    case 1: return "<HxShape " + at + " width='14' height='9' fillColor='0x" + std::to_string(100000 + kind * 997) + "' fillAlpha='1'/>";
    case 2: return "<HxMirrorBox " + at + " width='14' height='10' file='ui/box.png' cutx='4' cuty='4'/>";
    case 3: return "<HxMirrorLoop " + at + " width='15' height='6' file='ui/bar.png' cutsize='4'/>";
    default: return "<HxLoop " + at + " width='15' height='6' file='ui/loop.png' cutsize1='3' cutsize2='9'/>";
    }
}

// 100 panels of 99 small components each.
std::string panelsLayout() {
    std::string text = "<root nameString='frames'>";
    for (int p = 0; p < kPanelColumns * kPanelRows; ++p) {
        text += "<HxWindow name='panel" + std::to_string(p) + "' x='" + std::to_string((p % kPanelColumns) * kPanelWidth) +
                "' y='" + std::to_string((p / kPanelColumns) * kPanelHeight) + "' width='" + std::to_string(kPanelWidth - 2) +
                "' height='" + std::to_string(kPanelHeight - 2) + "' file='ui/panel.png' origW='32' origH='32'>";
        for (int i = 0; i < kPerPanel; ++i)
            text += smallComponent(p * kPerPanel + i, i, 4 + (i % kCellColumns) * kCellWidth, 4 + (i / kCellColumns) * kCellHeight);
        text += "</HxWindow>";
    }
    return text + "</root>";
}

// The same number of components side by side in one container.
std::string flatLayout() {
    constexpr int kColumns = 100, kCount = kPanelColumns * kPanelRows * (kPerPanel + 1);
    std::string text = "<root nameString='frames'>";
    for (int i = 0; i < kCount; ++i)
        text += smallComponent(i, i, (i % kColumns) * kWidth / kColumns, (i / kColumns) * kHeight / (kCount / kColumns));
    return text + "</root>";
}

// The stage with the screen on it, drawn once (deferred redraws done).
struct Screen {
    std::unique_ptr<platform::Stage> stage = std::make_unique<platform::Stage>(kWidth, kHeight);
    std::shared_ptr<platform::DrawingContainer> host = std::make_shared<platform::DrawingContainer>();
    PixelBuffer target{kWidth, kHeight, false, 0xFF000000};
    platform::Renderer renderer;

    // In panels, or flat when the argument of the bench is 1.
    explicit Screen(bool flat) : flat(flat) {
        platform::EventLoop::get().useManualClock();
        static const bool atlas = (installAtlas(), true);
        (void)atlas;
        const auto document = platform::XmlDocument::parse(flat ? flatLayout() : panelsLayout());
        for (const auto& element : document.root().children())
            if (auto component = halvern::bitmapui::LayoutReader::getCompoentByXML(element, host, "", "frames"))
                host->addChild(component);
        stage->addChild(host);
        platform::EventLoop::get().advance(100);  // the deferred draws
        drawFrame();
    }

    // What changed since the last frame, drawn as a window's frame does.
    void drawFrame() {
        if (auto area = stage->takeDamage({}, {0, 0, target.width(), target.height()}))
            renderer.renderStage(*stage, target, {}, *area);
    }

    // A component in the middle of the screen.
    platform::DisplayObject& middleComponent() const {
        if (flat) return *host->getChildAt(host->numChildren() / 2 + 50);
        auto panel = std::static_pointer_cast<platform::DisplayContainer>(host->getChildAt(55));
        return *panel->getChildAt(panel->numChildren() / 2);
    }

    const bool flat;
};

void BM_Frames10kFull(benchmark::State& state) {
    Screen screen(state.range(0) == 1);
    for (auto _ : state) {
        screen.renderer.renderStage(*screen.stage, screen.target);
        benchmark::DoNotOptimize(screen.target.surface());
    }
}

void BM_Frames10kOneMoved(benchmark::State& state) {
    Screen screen(state.range(0) == 1);
    platform::DisplayObject& moving = screen.middleComponent();
    const double home = moving.x();
    bool away = false;
    for (auto _ : state) {
        away = !away;
        moving.setX(home + (away ? 5 : 0));
        screen.drawFrame();
        benchmark::DoNotOptimize(screen.target.surface());
    }
}

void BM_Frames10kUnchanged(benchmark::State& state) {
    Screen screen(state.range(0) == 1);
    for (auto _ : state) {
        screen.drawFrame();
        benchmark::DoNotOptimize(screen.target.surface());
    }
}

// The frames drawn from damage alone show the pixels of a whole render: the count of
// pixels that differ after a few moves.
int differingPixels(bool flat) {
    Screen screen(flat);
    platform::DisplayObject& moving = screen.middleComponent();
    for (double x : {moving.x() + 5, moving.x() - 3, moving.x() + 11}) {
        moving.setX(x);
        screen.drawFrame();
    }
    PixelBuffer whole(kWidth, kHeight, false, 0xFF000000);
    screen.renderer.renderStage(*screen.stage, whole);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differing += whole.getPixel32(x, y) != screen.target.getPixel32(x, y);
    return differing;
}

// Argument 0: in panels; 1: flat.
BENCHMARK(BM_Frames10kFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Frames10kOneMoved)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_Frames10kUnchanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* arrangement : {"0", "1"}) {
        const std::string label = std::string("10,000 components ") + (arrangement[0] == '0' ? "in panels" : "flat");
        const std::string arg = std::string("/") + arrangement;
        reporter.printFineRatio(label + ": one moved / full redraw", "BM_Frames10kOneMoved" + arg, "BM_Frames10kFull" + arg);
        reporter.printFineRatio(label + ": unchanged frame / full redraw", "BM_Frames10kUnchanged" + arg,
                                "BM_Frames10kFull" + arg);
        std::printf("%s: pixels differing between damaged frames and a whole render: %d\n", label.c_str(),
                    differingPixels(arrangement[0] == '1'));
        if (const double unchanged = reporter.mean("BM_Frames10kUnchanged" + arg); unchanged > 0)
            std::printf("%s: unchanged frame %.3f us\n", label.c_str(), 1000 * unchanged);
    }
    return 0;
}
