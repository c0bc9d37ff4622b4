#include "platform/host/SoundPlayback.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/host/SoundClip.h"
#include "platform/host/SoundMixer.h"

namespace platform {
namespace {

double clampVolume(double volume) {
    if (std::isnan(volume)) return 0.0;
    return std::clamp(volume, 0.0, 1.0);
}

}  // namespace

SoundPlayback::SoundPlayback(Token, std::shared_ptr<SoundMixer> mixer, std::int64_t startMs,
                           double volume)
    : mixer_(std::move(mixer)), startMs_(std::max<std::int64_t>(startMs, 0)),
      volume_(clampVolume(volume)) {}

SoundPlayback::~SoundPlayback() {
    // A playing channel is owned by its end timer; it goes away playing only when the loop
    // drops its timers (reset), which must not be re-entered from here: stop the voice only.
    if (voice_ != 0) mixer_->stop(voice_);
}

void SoundPlayback::begin(std::shared_ptr<const SoundClip> clip) {
    if (state_ != State::Waiting) return;
    clip_ = std::move(clip);
    state_ = State::Playing;
    auto& loop = EventLoop::get();
    startedAt_ = loop.now();
    startMs_ = std::min(startMs_, clip_->durationMs());
    voice_ = mixer_->start(clip_, startMs_, volume_);
    auto self = std::static_pointer_cast<SoundPlayback>(shared_from_this());
    end_ = loop.setTimeout(clip_->durationMs() - startMs_, [self] { self->finish(); });
}

void SoundPlayback::abandon() {
    if (state_ != State::Waiting) return;
    state_ = State::Stopped;
    stoppedAt_ = startMs_;
}

void SoundPlayback::finish() {
    end_ = 0;
    state_ = State::Ended;
    mixer_->stop(voice_);
    voice_ = 0;
    dispatch(SOUND_COMPLETE);
}

void SoundPlayback::setVolume(double volume) {
    volume_ = clampVolume(volume);
    if (voice_ != 0) mixer_->setVolume(voice_, volume_);
}

void SoundPlayback::stop() {
    if (state_ == State::Waiting) {
        abandon();
        return;
    }
    if (state_ != State::Playing) return;
    stoppedAt_ = position();
    state_ = State::Stopped;
    mixer_->stop(voice_);
    voice_ = 0;
    // Last: the end timer may hold the last reference to this channel.
    EventLoop::get().cancel(std::exchange(end_, 0));
}

std::int64_t SoundPlayback::position() const {
    switch (state_) {
        case State::Waiting: return startMs_;
        case State::Stopped: return stoppedAt_;
        case State::Ended: return clip_->durationMs();
        case State::Playing: break;
    }
    auto played = EventLoop::get().now() - startedAt_;
    return std::min(startMs_ + played, clip_->durationMs());
}

}  // namespace platform
