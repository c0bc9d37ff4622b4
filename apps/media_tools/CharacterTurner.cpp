/*
 * Each timer tick moves facing_ one place round kTurningOrder and makes that direction the
 * character's default.
 */
#include "CharacterTurner.h"

#include <array>
#include <cstdint>

#include "platform/core/Timer.h"
#include "toolkit/bitmapui/HxCharacter.h"
#include "toolkit/utils/Direction.h"

namespace media_tools {

namespace {

using halvern::utils::Direction;

constexpr std::array<std::int32_t, 8> kTurningOrder = {Direction::DOWN,    Direction::LEFT_DOWN, Direction::LEFT,
                                                       Direction::LEFT_UP, Direction::UP,        Direction::RIGHT_UP,
                                                       Direction::RIGHT,   Direction::RIGHT_DOWN};

}  // namespace

CharacterTurner::CharacterTurner(std::shared_ptr<halvern::bitmapui::HxCharacter> character, int intervalMs)
    : character_(std::move(character)), timer_(std::make_unique<platform::Timer>(intervalMs)) {
    timer_->onTick([this] {
        // Advances before use, so the first tick shows LEFT_DOWN; after index 7 it wraps to DOWN.
        facing_ = (facing_ + 1) % kTurningOrder.size();
        character_->setDefaultDir(kTurningOrder[facing_]);
    });
    timer_->start();
}

// Defined here because deleting the timer needs platform::Timer complete, and the header only
// declares it.
CharacterTurner::~CharacterTurner() = default;

}  // namespace media_tools
