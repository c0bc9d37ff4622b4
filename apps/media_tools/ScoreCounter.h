#pragma once

#include <memory>

namespace platform {
class Timer;
}
namespace halvern::bitmapui {
class HxBitmapNumber;
}

namespace media_tools {

// Raises a bitmap number by a step at every interval, the number counting up to each new
// value as it goes.
class ScoreCounter {
public:
    ScoreCounter(std::shared_ptr<halvern::bitmapui::HxBitmapNumber> score, int first, int step, int intervalMs);
    ~ScoreCounter();
    ScoreCounter(const ScoreCounter&) = delete;
    ScoreCounter& operator=(const ScoreCounter&) = delete;

private:
    std::shared_ptr<halvern::bitmapui::HxBitmapNumber> score_;
    std::unique_ptr<platform::Timer> timer_;
    int points_;
};

}  // namespace media_tools
