#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/gfx/PixelBuffer.h"
#include "platform/gfx/PixelWatch.h"
#include "platform/gfx/PixelWatcher.h"
#include "platform/gfx/PixelWatchers.h"

namespace platform {
namespace {

struct CountingWatcher : PixelWatcher {
    void pixelsChanged(PixelBuffer& buffer) override { told.push_back(&buffer); }
    std::vector<PixelBuffer*> told;
};

// Each watcher of a written buffer is told once however many writes came, from this
// thread or another; a watch that ended, or a buffer only painted, tells nothing.
TEST(PixelWatchTest, WritesAreToldOnceToEachWatcherUntilItStops) {
    auto buffer = std::make_shared<PixelBuffer>(4, 4);
    CountingWatcher a, b;
    PixelWatch watchA(buffer.get(), a);
    auto watchB = std::make_unique<PixelWatch>(buffer.get(), b);
    PixelWatchers::deliver();
    EXPECT_TRUE(a.told.empty());

    buffer->setPixel32(0, 0, 0xFF000000);
    std::thread([&buffer] { buffer->fillRect({1, 1, 2, 2}, 0xFFFFFFFF); }).join();
    PixelWatchers::deliver();
    EXPECT_EQ(a.told, std::vector<PixelBuffer*>{buffer.get()});
    EXPECT_EQ(b.told, std::vector<PixelBuffer*>{buffer.get()});

    // Moved, a watch goes on watching; ended, it is not told.
    PixelWatch moved = std::move(*watchB);
    watchB.reset();
    buffer->setPixel32(3, 3, 0);
    PixelWatchers::deliver();
    EXPECT_EQ(a.told.size(), 2u);
    EXPECT_EQ(b.told.size(), 2u);
    moved.reset();
    buffer->setPixel32(3, 3, 0xFF000000);
    PixelWatchers::deliver();
    EXPECT_EQ(a.told.size(), 3u);
    EXPECT_EQ(b.told.size(), 2u);

    auto painted = PixelBuffer::paintedOnFirstUse(2, 2, true, false, [](PixelBuffer& out) { out.fillRect(out.rect(), 0xFF0000FF); });
    PixelWatch watchPainted(painted.get(), b);
    EXPECT_EQ(painted->getPixel32(1, 1), 0xFF0000FFu);
    PixelWatchers::deliver();
    EXPECT_EQ(b.told.size(), 2u);
}

// A watcher told may end other watches, also the last one of the buffer it is told of.
TEST(PixelWatchTest, AWatcherMayEndWatchesWhileTold) {
    auto buffer = std::make_shared<PixelBuffer>(2, 2);
    struct Ending : PixelWatcher {
        void pixelsChanged(PixelBuffer&) override {
            ++told;
            for (auto& w : *watches) w.reset();
        }
        std::vector<PixelWatch>* watches = nullptr;
        int told = 0;
    };
    Ending first, second;
    std::vector<PixelWatch> watches;
    watches.emplace_back(buffer.get(), first);
    watches.emplace_back(buffer.get(), second);
    first.watches = second.watches = &watches;
    buffer->setPixel32(0, 0, 0);
    PixelWatchers::deliver();
    EXPECT_EQ(first.told + second.told, 1);
}

}  // namespace
}  // namespace platform
