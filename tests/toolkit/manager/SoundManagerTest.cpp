/*
 * Checks the sound manager with short silent WAV files and the silent mixer in place of real
 * output. Loading needs the event loop to run, while playing time passes when a test advances the
 * manual clock, so the timed tests first wait for the load and then step past the length of the
 * file. The manager is one object shared by the tests, so tear-down stops both its music and its
 * effects before the clock is taken down.
 */
#include "toolkit/manager/SoundManager.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/Error.h"
#include "platform/host/Sound.h"
#include "platform/host/SoundPlayback.h"
#include "platform/host/SoundMixer.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"

namespace halvern::manager {
namespace {

// Writes a silent 16-bit mono WAV file of the given length.
void writeWav(const std::filesystem::path& path, int milliseconds) {
    // For 200 ms this gives 8000 * 200 / 1000 = 1600 samples, and at two bytes a sample 3200 bytes
    // of data.
    const std::uint32_t rate = 8000, samples = rate * milliseconds / 1000, dataSize = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own tag and length field, the first 8 of the 44 header bytes,
    // hence 36 plus the data.
    u32(36 + dataSize);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataSize);
    std::string silence(dataSize, '\0');
    out.write(silence.data(), dataSize);
}

class SoundManagerTest : public platform::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        platform::SoundMixer::select(platform::SoundMixer::Kind::Silent);
    }
    void TearDown() override {
        sounds().stop();
        sounds().stopAll();
        ManualClockTest::TearDown();
    }

    static SoundManager& sounds() { return SoundManager::me(); }

    // A new sound file of 200 ms; each test uses its own names, since the manager is the
    // program's and remembers the last music address.
    std::string file(const std::string& name) {
        auto path = dir_.file(name + ".wav");
        writeWav(path, 200);
        return path.string();
    }
    bool loaded(const std::shared_ptr<platform::Sound>& sound) {
        return loop().runUntil([&] { return sound->loaded(); }, 10000);
    }

private:
    platform::testing::TempDir dir_;
};

TEST_F(SoundManagerTest, RefusesConstructionWithoutTheToken) {
    EXPECT_THROW(
        {
            try {
                SoundManager other(platform::Value(1));
            } catch (const platform::Error& e) {
                EXPECT_STREQ(e.what(), "[SoundManager] please get this instance by function 'me'");
                throw;
            }
        },
        platform::Error);
}

TEST_F(SoundManagerTest, PlaysMusicAtTheDefaultVolumeWithoutEnd) {
    std::string music = file("loop");
    sounds().play(music);
    EXPECT_EQ(sounds().path, music);
    EXPECT_TRUE(sounds().soundPlayStatus());
    ASSERT_TRUE(loaded(SoundManager::sound()));
    // The channel is fetched again after the clock moves, because looping replaces it rather than
    // rewinding it.
    auto first = SoundManager::soundChannle();
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->volume(), 0.3);
    // 250 ms is past the 200 ms end, so the music must have begun again by now, on a new channel
    // that keeps the volume.
    advance(250);
    auto second = SoundManager::soundChannle();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->active());
    EXPECT_DOUBLE_EQ(second->volume(), 0.3);

    sounds().setVolume(0.8);
    EXPECT_DOUBLE_EQ(second->volume(), 0.8);
}

TEST_F(SoundManagerTest, DoesNotRestartTheCurrentMusicAndStopsTheOldForANewOne) {
    std::string a = file("a"), b = file("b");
    sounds().play(a, 0.5);
    ASSERT_TRUE(loaded(SoundManager::sound()));
    auto channel = SoundManager::soundChannle();
    // Playing the address that is already current changes nothing: the channel stays, and the new
    // volume of 0.9 is ignored too.
    sounds().play(a, 0.9);
    EXPECT_EQ(SoundManager::soundChannle(), channel);
    EXPECT_DOUBLE_EQ(channel->volume(), 0.5);

    sounds().play(b);
    EXPECT_FALSE(channel->active());
    EXPECT_EQ(sounds().path, b);
}

TEST_F(SoundManagerTest, AfterStopTheSameAddressWaitsForAnotherOne) {
    std::string a = file("c"), b = file("d");
    sounds().play(a);
    auto channel = SoundManager::soundChannle();
    sounds().stop();
    EXPECT_EQ(SoundManager::sound(), nullptr);
    EXPECT_FALSE(channel->active());
    EXPECT_EQ(sounds().path, a);

    // stop() drops the sound but keeps path, so the same address still counts as current and stays
    // silent. Playing b replaces path, after which a starts again.
    sounds().play(a);
    EXPECT_EQ(SoundManager::sound(), nullptr);
    sounds().play(b);
    sounds().play(a);
    ASSERT_NE(SoundManager::sound(), nullptr);
    EXPECT_EQ(SoundManager::sound()->url(), a);
}

TEST_F(SoundManagerTest, LogsMusicThatCannotBeLoaded) {
    sounds().play("/no/such/music.mp3");
    ASSERT_TRUE(loop().runUntil([&] { return log().contains("[未找到音乐文件/no/such/music.mp3]"); }, 10000));
    EXPECT_EQ(sounds().path, "/no/such/music.mp3");
}

TEST_F(SoundManagerTest, StopNowStopsOnlyTheLatestEffectOfAnAddress) {
    std::string click = file("click");
    sounds().playOnce(click);
    auto first = sounds().channelOf(click);
    // The second effect takes over the entry for this address, so the count stays at 1 while the
    // first channel plays on by itself.
    sounds().playOnce(click);
    auto second = sounds().channelOf(click);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(sounds().playOnceCount(), 1u);

    sounds().stopNow("never played");
    EXPECT_TRUE(second->active());
    sounds().stopNow(click);
    EXPECT_FALSE(second->active());
    EXPECT_TRUE(first->active());
    EXPECT_EQ(sounds().channelOf(click), nullptr);
    // The address no longer leads to this channel, so the test ends it through its own pointer.
    first->stop();
}

TEST_F(SoundManagerTest, AnEffectReplacedBeforeItLoadedStillPlaysToItsEnd) {
    std::string tap = file("tap");
    sounds().playOnce(tap);
    auto first = sounds().channelOf(tap);
    // A weak pointer lets the test watch the replaced sound without keeping it alive; if it has
    // already gone, the wait below ends as well.
    const std::weak_ptr<platform::Sound> firstSound = sounds().soundOf(tap);
    sounds().playOnce(tap);  // the first has not loaded yet
    bool firstEnded = false;
    platform::Subscription onEnd(first, first->addEventListener(platform::SoundPlayback::SOUND_COMPLETE,
                                                                [&](platform::Event&) { firstEnded = true; }));
    ASSERT_TRUE(loop().runUntil([&] {
        const auto sound = firstSound.lock();
        return !sound || sound->loaded();
    }, 10000));
    // One millisecond past the 200 ms length, so the end has been reached.
    advance(201);
    EXPECT_TRUE(firstEnded);
    EXPECT_FALSE(first->active());
}

TEST_F(SoundManagerTest, StopAllStopsEveryEffect) {
    std::string a = file("e1"), b = file("e2");
    sounds().playOnce(a);
    sounds().playOnce(b);
    // The channels are taken before stopAll() empties the manager's list, since they could not be
    // looked up by address afterwards.
    auto channels = {sounds().channelOf(a), sounds().channelOf(b)};
    sounds().stopAll();
    EXPECT_EQ(sounds().playOnceCount(), 0u);
    for (const auto& channel : channels) EXPECT_FALSE(channel->active());
}

TEST_F(SoundManagerTest, DropsAnEffectWhenItEndsOrFails) {
    std::string click = file("ends");
    sounds().playOnce(click);
    sounds().playOnce("/no/such/effect.wav");
    EXPECT_EQ(sounds().playOnceCount(), 2u);
    // A failed load drops its entry without the clock moving, which leaves the click as the one
    // effect counted.
    ASSERT_TRUE(loop().runUntil([&] { return sounds().channelOf("/no/such/effect.wav") == nullptr; }, 10000));
    ASSERT_TRUE(loaded(sounds().soundOf(click)));
    EXPECT_EQ(sounds().playOnceCount(), 1u);
    // At 199 ms the effect is still playing; two more make 201 ms, past its end, and the entry
    // goes.
    advance(199);
    EXPECT_EQ(sounds().playOnceCount(), 1u);
    advance(2);
    EXPECT_EQ(sounds().playOnceCount(), 0u);
}

}  // namespace
}  // namespace halvern::manager
