/*
 * Adds a fixed step to a running total on each timer tick and writes the total as text into the
 * bitmap number.
 */
#include "ScoreCounter.h"

#include <string>

#include "platform/core/Timer.h"
#include "toolkit/bitmapui/HxBitmapNumber.h"

namespace media_tools {

ScoreCounter::ScoreCounter(std::shared_ptr<halvern::bitmapui::HxBitmapNumber> score, int first, int step,
                           int intervalMs)
    : score_(std::move(score)), timer_(std::make_unique<platform::Timer>(intervalMs)), points_(first) {
    score_->setAutoGrow(true);
    // The handler keeps this, so the object must stay at one address while its timer runs.
    timer_->onTick([this, step] {
        points_ += step;
        score_->setTextValue(std::to_string(points_));
    });
    timer_->start();
    // Shows the first value without waiting for a tick: with first and step both 125, 125 now and
    // 250 after one interval.
    score_->setTextValue(std::to_string(points_));
}

ScoreCounter::~ScoreCounter() = default;

}  // namespace media_tools
