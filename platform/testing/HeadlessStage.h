#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class InputDispatcher;
class PixelBuffer;
class Stage;
}  // namespace platform

namespace platform::testing {

// A stage for tests, without a window: switches the event loop to the manual clock (which
// drops whatever was scheduled, so create it before scheduling anything), then creates a
// Stage of the given size. Time moves only through advance().
class HeadlessStage {
public:
    explicit HeadlessStage(int width = 1280, int height = 800);
    ~HeadlessStage();
    HeadlessStage(const HeadlessStage&) = delete;
    HeadlessStage& operator=(const HeadlessStage&) = delete;

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
    Stage* operator->() { return stage_.get(); }
    InputDispatcher& input();

    // Moves the manual clock, running the frame ticks and timers that fall due.
    void advance(std::int64_t ms);
    // The stage rendered at its design size.
    std::shared_ptr<PixelBuffer> render() const;
    // The stage's tree dump (JSON).
    std::string dump() const;

private:
    std::shared_ptr<Stage> stage_;
};

}  // namespace platform::testing
