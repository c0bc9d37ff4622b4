/*
 * Plays short effects and one repeating piece of music, keeping each sound referenced while it is
 * in use. An effect lives in a record with its channel and two subscriptions; its end or its load
 * failure leads to dropEffectsOf, which removes the record. The music lives in function-level
 * statics instead, and its end listener starts it again. Sounds being let go are closed, then
 * handed to the event loop for their final release.
 */
#include "toolkit/manager/SoundManager.h"

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/host/Sound.h"
#include "platform/host/SoundPlayback.h"

namespace halvern::manager {

namespace {

const platform::Value& guardToken() {
    static const platform::Value token = platform::Value::list();  // compared by identity
    return token;
}

std::shared_ptr<platform::Sound>& music() {
    static std::shared_ptr<platform::Sound> sound;
    return sound;
}

std::shared_ptr<platform::SoundPlayback>& musicChannel() {
    static std::shared_ptr<platform::SoundPlayback> channel;
    return channel;
}

// A sound must not go away inside its own notification: keep it until the loop is idle.
void releaseLater(std::shared_ptr<platform::Sound> sound) {
    // The empty task exists for its capture: the reference goes when the loop discards the task,
    // after the current notification has returned.
    if (sound) platform::EventLoop::get().post([keep = std::move(sound)] {});
}

void closeQuietly(platform::Sound& sound) {
    try {
        sound.close();
    } catch (const std::exception&) {
        // Closing a sound that no longer loads changes nothing.
    }
}

}  // namespace

SoundManager& SoundManager::me() {
    static SoundManager instance(guardToken());
    return instance;
}

SoundManager::SoundManager(const platform::Value& guard) {
    if (guard != guardToken()) throw platform::Error("[SoundManager] please get this instance by function 'me'");
}

SoundManager::~SoundManager() = default;

const std::shared_ptr<platform::Sound>& SoundManager::sound() { return music(); }
const std::shared_ptr<platform::SoundPlayback>& SoundManager::soundChannle() { return musicChannel(); }

std::shared_ptr<platform::SoundPlayback> SoundManager::channelOf(const std::string& p) const {
    auto record = playOnceList_.find(p);
    return record == playOnceList_.end() ? nullptr : record->second.channel;
}

std::shared_ptr<platform::Sound> SoundManager::soundOf(const std::string& p) const {
    auto record = playOnceList_.find(p);
    return record == playOnceList_.end() ? nullptr : record->second.sound;
}

void SoundManager::playOnce(const std::string& p) {
    auto sound = std::make_shared<platform::Sound>(p);
    Effect effect;
    effect.sound = sound;
    effect.channel = sound->play(0, 1.0);
    // The listeners get a bare pointer, used for comparison and not dereferenced. Capturing the
    // shared_ptr in the sound's own listener would let the sound keep itself alive.
    const platform::Sound* key = sound.get();
    effect.onFail = platform::Subscription(
        sound, sound->addEventListener(platform::Sound::IO_ERROR, [this, key](platform::Event&) { dropEffectsOf(key); }));
    // play() may give no channel; such an effect has no end to listen for and is dropped by the
    // failure listener.
    if (effect.channel) {
        effect.onEnd = platform::Subscription(
            effect.channel, effect.channel->addEventListener(platform::SoundPlayback::SOUND_COMPLETE,
                                                             [this, key](platform::Event&) { dropEffectsOf(key); }));
    }
    // The record it replaces keeps playing, even when it has not loaded yet; it only cannot
    // be stopped by name any more.
    if (auto old = playOnceList_.find(p); old != playOnceList_.end()) replaced_.push_back(std::move(old->second));
    // After playOnce("a") twice, the first record sits in replaced_ and the second under "a".
    playOnceList_[p] = std::move(effect);
}

// Matches by sound, not by address: when the first of two effects for "a" ends, the second must
// keep its record. Both lists are searched because the record may have been moved to replaced_
// since its listeners were made.
void SoundManager::dropEffectsOf(const platform::Sound* sound) {
    const auto release = [sound](const Effect& effect) {
        if (effect.sound.get() != sound) return false;
        closeQuietly(*effect.sound);
        releaseLater(effect.sound);
        return true;
    };
    std::erase_if(playOnceList_, [&](const auto& record) { return release(record.second); });
    std::erase_if(replaced_, release);
}

void SoundManager::stopNow(const std::string& p) {
    auto record = playOnceList_.find(p);
    if (record == playOnceList_.end() || !record->second.channel) return;
    record->second.channel->stop();
    closeQuietly(*record->second.sound);
    releaseLater(record->second.sound);
    playOnceList_.erase(record);
}

void SoundManager::stopAll() {
    std::vector<std::string> addresses;
    // The addresses are copied first because stopNow erases from the map, which would invalidate
    // the iterator of a loop running over it. Effects in replaced_ are not reached from here.
    for (const auto& record : playOnceList_) addresses.push_back(record.first);
    for (const std::string& address : addresses) stopNow(address);
}

void SoundManager::play(const std::string& p, double v) {
    if (p.empty() || p == path) return;
    path = p;
    // The old music has to stop before the new sound is stored, since stop() acts on whatever
    // music() holds.
    if (music()) stop();
    music() = std::make_shared<platform::Sound>(p);
    // Must be set before startMusicChannel, which reads it for the first round and each repeat.
    volume_ = v;
    musicFail_ = platform::Subscription(
        music(), music()->addEventListener(platform::Sound::IO_ERROR, [this](platform::Event&) {
            platform::trace("[未找到音乐文件" + path + "]");
        }));
    startMusicChannel();
    soundPlayStatus_ = true;
}

// Plays the music from its beginning and listens for the end, which calls this method again; that
// is how the repeat works. Without a channel the chain breaks off and the old end subscription is
// dropped.
void SoundManager::startMusicChannel() {
    musicChannel() = music() ? music()->play(0, volume_) : nullptr;
    if (!musicChannel()) {
        musicEnd_.reset();
        return;
    }
    musicEnd_ = platform::Subscription(
        musicChannel(), musicChannel()->addEventListener(platform::SoundPlayback::SOUND_COMPLETE,
                                                         [this](platform::Event&) { startMusicChannel(); }));
}

void SoundManager::stop() {
    if (!music()) return;
    closeQuietly(*music());
    musicFail_.reset();
    releaseLater(std::move(music()));
    music() = nullptr;
    // The end listener goes before the channel is stopped, so a completion raised by that stop
    // could not start the music again.
    musicEnd_.reset();
    if (musicChannel()) musicChannel()->stop();
    musicChannel() = nullptr;
}

void SoundManager::setVolume(double v) {
    // Stored even without a channel, so the next repeat keeps the new volume; a later play()
    // overwrites it with its own v.
    volume_ = v;
    if (musicChannel()) musicChannel()->setVolume(v);
}

}  // namespace halvern::manager
