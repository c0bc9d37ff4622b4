#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class SoundPlayback;
}

namespace plugins::piano {

// Stops a sound channel once, a given time after it is made. The timer belongs to the
// event loop: it runs to its end even when whatever made it is gone.
class SoundStopTimer {
public:
    SoundStopTimer(std::shared_ptr<platform::SoundPlayback> channel, std::int64_t delayMs);
};

// The stop after a release with sustain on.
class DTime : public SoundStopTimer {
public:
    static constexpr std::int64_t kDelayMs = 2000;
    explicit DTime(std::shared_ptr<platform::SoundPlayback> channel) : SoundStopTimer(std::move(channel), kDelayMs) {}
};

// The stop after a release with sustain off.
class KeyTime : public SoundStopTimer {
public:
    static constexpr std::int64_t kDelayMs = 100;
    explicit KeyTime(std::shared_ptr<platform::SoundPlayback> channel) : SoundStopTimer(std::move(channel), kDelayMs) {}
};

}  // namespace plugins::piano
