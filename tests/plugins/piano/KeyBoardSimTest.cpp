/*
 * Plays a one-octave strip of keys with mouse and touch input and checks what it dispatches, how
 * it tints keys and when their sounds end. A press goes through the stage to the key under the
 * point, starts a sound channel and dispatches KEYBCHANGE, which heard_ collects. A release
 * dispatches again and restores the tint at once, while the channel runs on until the clock has
 * passed the delay.
 */
#include <gtest/gtest.h>

#include "PianoFixture.h"
#include "platform/core/Time.h"
#include "platform/display/Stage.h"
#include "platform/gfx/ColorTransform.h"
#include "platform/host/SoundPlayback.h"
#include "plugins/piano/KeyBoardSim.h"

namespace plugins::piano {
namespace {

class KeyBoardSimTest : public testing::PianoFixture {
protected:
    // A strip of one octave from middle C (code 39) on the stage.
    std::shared_ptr<KeyBoardSim> strip(bool touch = false) {
        // The switch is static and shared by all strips. It has to be set before construction,
        // where the strip takes its input mode, and is put back at once so that later strips get
        // the mouse again.
        KeyBoardSim::setTouchGestureSupport(touch);
        auto keys = std::make_shared<KeyBoardSim>();
        KeyBoardSim::setTouchGestureSupport(false);
        keys->buildKey(12, 39);
        keys->setY(50);
        stage_->addChild(keys);
        heard_.listenTo(*keys, MyEvent::KEYBCHANGE);
        return keys;
    }
    platform::Point keyPoint(KeyBoardSim& keys, std::uint32_t code) { return lowerMiddle(*keys.getSpByCode(code)); }
    // The numbers of the i-th notification: key number, time in ms, and 1 for a press or 0 for a
    // release. at() throws if there was no such notification.
    std::vector<double> heard(std::size_t i) const {
        std::vector<double> values;
        for (const auto& v : heard_.data.at(i).asList()) values.push_back(v.toNumber());
        return values;
    }

    testing::Heard heard_;
};

TEST_F(KeyBoardSimTest, KeysAreNamedByCodeAndShownAtTheirPictureSize) {
    auto keys = strip();
    ASSERT_TRUE(keys->getSpByCode(39));
    EXPECT_EQ(keys->getSpByCode(39)->name(), "39");
    EXPECT_FALSE(keys->getSpByCode(38));
    EXPECT_DOUBLE_EQ(keys->getSpByCode(39)->width(), 63);
    EXPECT_DOUBLE_EQ(keys->getSpByCode(40)->x(), 39.69);
    // Asking for 17 keys yields 24, two full octaves, which from code 3 end at 26; code 39 is
    // therefore gone.
    keys->buildKey(17, 3);  // rebuilding drops the old keys
    EXPECT_EQ(keys->keyCount(), 24u);
    EXPECT_FALSE(keys->getSpByCode(39));
}

TEST_F(KeyBoardSimTest, PressPlaysAndTintsReleaseStopsTheSoundAfterTheDelay) {
    const std::pair<int, std::int64_t> cases[] = {{0, 100}, {1, 2000}};  // sustain off, on
    for (const auto& [sustain, delay] : cases) {
        heard_ = {};
        auto keys = strip();
        keys->chuanZhi(sustain);
        stage_.advance(500);
        // The clock is not reset between the two cases, so the expected times are taken from it
        // instead of being fixed numbers.
        const double pressedAt = double(platform::getTimer());
        press(keyPoint(*keys, 39));
        ASSERT_EQ(heard_.data.size(), 1u);
        EXPECT_EQ(heard(0), (std::vector<double>{40, pressedAt, 1}));
        EXPECT_EQ(keys->key_name(), 40);
        EXPECT_EQ(keys->getSpByCode(39)->colorTransform().greenMultiplier, 0);
        EXPECT_EQ(keys->getSpByCode(39)->colorTransform().alphaMultiplier, 0.5);
        // Kept here because the sound outlives the press: the same channel is looked at again
        // after the release.
        const auto channel = keys->channel();
        ASSERT_TRUE(channel) << "the key's sound file is missing";

        stage_.advance(250);
        release(keyPoint(*keys, 39));
        ASSERT_EQ(heard_.data.size(), 2u);
        EXPECT_EQ(heard(1), (std::vector<double>{40, pressedAt + 250, 0}));
        EXPECT_EQ(keys->getSpByCode(39)->colorTransform(), platform::ColorTransform());
        // One millisecond before the delay is over the sound must still play, and the next one
        // ends it; this pins the delay to exactly 100 or 2000 ms.
        stage_.advance(delay - 1);
        EXPECT_TRUE(channel->active()) << "sustain " << sustain;
        stage_.advance(1);
        EXPECT_FALSE(channel->active()) << "sustain " << sustain;
        // Both strips would lie at the same place, so the old one leaves the stage before the next
        // case.
        stage_->removeChild(*keys);
    }
}

TEST_F(KeyBoardSimTest, AReleaseStopsAndRestoresItsOwnKeyOnly) {
    auto keys = strip(true);  // two fingers hold two keys, legato
    const auto a = keyPoint(*keys, 39), b = keyPoint(*keys, 43);
    stage_.input().touchBegin(1, a.x, a.y);
    const auto first = keys->channel();
    stage_.input().touchBegin(2, b.x, b.y);
    const auto second = keys->channel();
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    // channelOf takes the key number, not the code: code 43 is key 44. channel() gives the one
    // started last.
    EXPECT_EQ(keys->channelOf(44), second);
    stage_.input().touchEnd(1, a.x, a.y);
    ASSERT_EQ(heard_.data.size(), 3u);
    // Index 2 follows the two presses. The time is 0 because this test has not advanced the clock
    // yet.
    EXPECT_EQ(heard(2), (std::vector<double>{40, 0, 0}));
    stage_.advance(100);
    EXPECT_FALSE(first->active());
    EXPECT_TRUE(second->active());
    EXPECT_EQ(keys->getSpByCode(39)->colorTransform(), platform::ColorTransform());
    EXPECT_EQ(keys->getSpByCode(43)->colorTransform().greenMultiplier, 0);
    // Struck again, a key stops what it still plays before it sounds anew.
    stage_.input().touchBegin(3, b.x, b.y);
    // Finger 2 never let go of this key. The old channel ends without the clock moving, so no
    // release delay applies here.
    EXPECT_FALSE(second->active());
    EXPECT_TRUE(keys->channelOf(44)->active());
}

TEST_F(KeyBoardSimTest, TouchPressPlaysLikeAMousePress) {
    auto keys = strip(true);
    ASSERT_TRUE(keys->touchInput());
    const auto at = keyPoint(*keys, 41);
    press(at);  // the mouse does nothing on a touch strip
    EXPECT_TRUE(heard_.data.empty());
    stage_.input().touchBegin(1, at.x, at.y);
    ASSERT_EQ(heard_.data.size(), 1u);
    EXPECT_EQ(heard(0)[0], 42);
    EXPECT_EQ(heard(0)[2], 1);
    stage_.input().touchEnd(1, at.x, at.y);
    ASSERT_EQ(heard_.data.size(), 2u);
    EXPECT_EQ(heard(1)[2], 0);
    const auto channel = keys->channel();
    stage_.advance(100);
    EXPECT_FALSE(channel->active());
}

}  // namespace
}  // namespace plugins::piano
