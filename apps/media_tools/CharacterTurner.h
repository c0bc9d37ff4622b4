#pragma once

#include <cstddef>
#include <memory>

namespace platform {
class Timer;
}
namespace halvern::bitmapui {
class HxCharacter;
}

namespace media_tools {

// Turns a character to the next of the eight directions at every interval.
class CharacterTurner {
public:
    CharacterTurner(std::shared_ptr<halvern::bitmapui::HxCharacter> character, int intervalMs);
    ~CharacterTurner();
    CharacterTurner(const CharacterTurner&) = delete;
    CharacterTurner& operator=(const CharacterTurner&) = delete;

private:
    std::shared_ptr<halvern::bitmapui::HxCharacter> character_;
    std::unique_ptr<platform::Timer> timer_;
    std::size_t facing_ = 0;
};

}  // namespace media_tools
