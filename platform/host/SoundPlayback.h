#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/NotificationSource.h"
#include "platform/core/EventLoop.h"

namespace platform {

class SoundClip;
class SoundMixer;

// One playing of a Sound, made by Sound::play. It keeps itself alive while it plays, so a
// sound started and forgotten plays to its end. The end is timed on the event loop:
// "soundComplete" arrives exactly when the remaining length of the sound has passed, unless
// stop() came first.
class SoundPlayback : public NotificationSource {
public:
    static constexpr const char* SOUND_COMPLETE = "soundComplete";

    double volume() const { return volume_; }
    void setVolume(double volume);  // clamped to 0..1
    // Ends the playing at once, without "soundComplete". No effect once ended.
    void stop();
    // Milliseconds into the sound: where it started until it plays, then moving with the
    // loop's clock, the length once it has ended; frozen by stop().
    std::int64_t position() const;
    // Playing, or waiting for its sound to finish loading.
    bool active() const { return state_ == State::Waiting || state_ == State::Playing; }

    ~SoundPlayback() override;

private:
    friend class Sound;
    struct Token {};

public:
    SoundPlayback(Token, std::shared_ptr<SoundMixer> mixer, std::int64_t startMs, double volume);

private:
    enum class State { Waiting, Playing, Ended, Stopped };

    // Called by Sound: the clip is ready (now or after loading), or will never be.
    void begin(std::shared_ptr<const SoundClip> clip);
    void abandon();
    void finish();

    std::shared_ptr<SoundMixer> mixer_;
    std::shared_ptr<const SoundClip> clip_;
    State state_ = State::Waiting;
    std::int64_t startMs_;
    std::int64_t startedAt_ = 0;  // loop time when playing began
    std::int64_t stoppedAt_ = 0;  // position when stopped
    double volume_;
    std::uint64_t voice_ = 0;
    TimerId end_ = 0;
};

}  // namespace platform
