#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/core/Value.h"

namespace platform {
class Sound;
class SoundPlayback;
}  // namespace platform

namespace halvern::manager {

// Short effects that play once, and one piece of background music repeated without end.
class SoundManager {
public:
    static SoundManager& me();

    // Throws platform::Error unless guard is the class's private token (use me()).
    explicit SoundManager(const platform::Value& guard);
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    ~SoundManager();

    void playOnce(const std::string& p);
    // Stops the effect last started for p; the earlier ones play on.
    void stopNow(const std::string& p);
    void stopAll();

    // Makes p the background music at volume v; nothing when p is "" or the last address.
    void play(const std::string& p, double v = 0.3);
    void stop();
    void setVolume(double v);

    std::string path;  // address of the current background music

    bool soundPlayStatus() const { return soundPlayStatus_; }
    static const std::shared_ptr<platform::Sound>& sound();
    static const std::shared_ptr<platform::SoundPlayback>& soundChannle();
    // Addresses with an effect that can still be stopped.
    std::size_t playOnceCount() const { return playOnceList_.size(); }
    // The effect last started for p (null when it ended, failed or was stopped).
    std::shared_ptr<platform::SoundPlayback> channelOf(const std::string& p) const;
    std::shared_ptr<platform::Sound> soundOf(const std::string& p) const;

private:
    struct Effect {
        std::shared_ptr<platform::SoundPlayback> channel;
        std::shared_ptr<platform::Sound> sound;
        platform::Subscription onEnd;
        platform::Subscription onFail;
    };

    void dropEffectsOf(const platform::Sound* sound);
    void startMusicChannel();

    bool soundPlayStatus_ = false;
    double volume_ = 0.3;
    std::map<std::string, Effect> playOnceList_;
    // Effects replaced by a later start of their address: they play to their end (or
    // failure) but cannot be stopped by name.
    std::vector<Effect> replaced_;
    platform::Subscription musicFail_;
    platform::Subscription musicEnd_;
};

}  // namespace halvern::manager
