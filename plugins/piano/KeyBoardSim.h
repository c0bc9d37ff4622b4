#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/NotificationSource.h"
#include "platform/display/DrawingContainer.h"
#include "plugins/piano/KeyChannels.h"

namespace platform {
class Event;
class SoundPlayback;
}  // namespace platform

namespace plugins::piano {

// A playable strip of piano keys. Each key is a view named by its code (0 to 87) showing
// its picture; a press plays "music/<code + 1>.MP3" and tints the key, a release (or the
// pointer leaving the pressed key) schedules the stop of that key's sound, 100 ms later
// or, with sustain on, 2000 ms later, and restores its colour. Every press and release is
// announced as "keyBchange" with [key number, millisecond clock, 1 or 0].
class KeyBoardSim : public platform::DrawingContainer {
public:
    // Whether the device reports touch gestures: the strips made from then on work with
    // touch points instead of the mouse. Off unless the host says so.
    static void setTouchGestureSupport(bool supported);

    KeyBoardSim();
    ~KeyBoardSim() override;

    // Rebuilds the strip: whole octaves from keycode until at least `length` keys (or code 87).
    void buildKey(std::uint32_t length, std::uint32_t keycode = 0);
    // Whether buildKey with these arguments would build the keys the strip shows now.
    bool shows(std::uint32_t length, std::uint32_t keycode) const;
    // The key named with the code's decimal text, or null.
    std::shared_ptr<platform::DrawingContainer> getSpByCode(std::uint32_t code) const;
    // Sustain: 1 on, 0 off.
    void chuanZhi(int flag) { yanyin_ = flag; }
    int yanyin() const { return yanyin_; }

    void play_music(platform::DrawingContainer& key);
    void stop_music(platform::DrawingContainer& key);   // mouse release or leave
    void stop_music1(platform::DrawingContainer& key);  // touch release or leave

    bool touchInput() const { return touchInput_; }
    // The sound started last, by whichever key; a key's own sound.
    const std::shared_ptr<platform::SoundPlayback>& channel() const { return channels_.last(); }
    std::shared_ptr<platform::SoundPlayback> channelOf(int keyNumber) const { return channels_.of(keyNumber); }
    std::shared_ptr<platform::DrawingContainer> sp() const { return sp_.lock(); }
    int key_name() const { return key_name_; }
    std::size_t keyCount() const { return keys_.size(); }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    struct Key {
        std::shared_ptr<platform::DrawingContainer> view;
        platform::ListenerId press = 0, release = 0, leave = 0;
    };

    void removeKeys();
    void listenForRelease(Key& key);
    void dropReleaseListeners(Key& key);
    Key* find(const platform::DrawingContainer& view);
    void release(platform::DrawingContainer& key);
    void announce(int keyNumber, int state);
    // A listener on one key, holding this strip weakly.
    platform::NotificationSource::Listener handler(void (KeyBoardSim::*method)(platform::DrawingContainer&),
                                                std::weak_ptr<platform::DrawingContainer> key);

    bool touchInput_;
    std::vector<Key> keys_;
    KeyChannels channels_;
    std::weak_ptr<platform::DrawingContainer> sp_;
    int key_name_ = 0;
    int yanyin_ = 0;
};

}  // namespace plugins::piano
