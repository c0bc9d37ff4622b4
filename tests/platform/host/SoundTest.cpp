/*
 * Loads generated WAV and MP3 data through Sound and plays it on the mixers, checking outcomes,
 * lengths, positions and end events against a clock the tests advance by hand. The parameterised
 * fixture runs its tests on both the silent and the device mixer, while the second fixture starts
 * on the silent one and selects the device where a test needs it. A load reports through the event
 * loop, so tests wait there for its event before they advance the clock. The recorded outcome is
 * shared by all loads of one test and has to be cleared before waiting for another.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "SoundFiles.h"
#include "platform/core/Event.h"
#include "platform/host/DeviceSoundMixer.h"
#include "platform/host/Sound.h"
#include "platform/host/SoundPlayback.h"
#include "platform/host/SoundMixer.h"
#include "platform/io/FileUrl.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/testing/TempDir.h"

namespace platform {

// Names the mixer kind in test output.
void PrintTo(SoundMixer::Kind kind, std::ostream* out) {
    *out << (kind == SoundMixer::Kind::Silent ? "Silent" : "Device");
}

namespace {

using sound_files::sineWav;

using testing::writeFile;

// Sounds on each kind of mixer: the device one plays into SDL's dummy driver here.
class SoundTest : public testing::ManualClockTest,
                  public ::testing::WithParamInterface<SoundMixer::Kind> {
protected:
    // The last argument makes setenv replace a driver already set in the environment, so the tests
    // need no sound hardware.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    void SetUp() override {
        ManualClockTest::SetUp();
        SoundMixer::select(GetParam());
        // At 44100 Hz the 300 ms tone is exactly 13230 frames, so its length comes out as 300 with
        // no rounding, and tests can compare it exactly.
        writeFile(tone(), sineWav(44100, 1, 300));
    }

    std::filesystem::path tone() const { return dir_.file("tone.wav"); }

    // A sound loading from address, with its outcome recorded.
    std::shared_ptr<Sound> startLoading(const std::string& address) {
        auto sound = std::make_shared<Sound>(address);
        // The listeners write into the fixture, and construction alone has started the load; the
        // event reaches them once the loop runs.
        sound->addEventListener(Sound::COMPLETE, [this](Event&) { outcome_ = "complete"; });
        sound->addEventListener(Sound::IO_ERROR, [this](Event& e) {
            outcome_ = "ioError";
            failure_ = e.payload().toString();
        });
        return sound;
    }
    // Returns at once if an outcome is still recorded from an earlier load, and returns false if
    // none arrives within the limit.
    bool waitForOutcome() {
        return loop().runUntil([this] { return !outcome_.empty(); }, 5000);
    }
    std::shared_ptr<Sound> loaded(const std::string& address) {
        auto sound = startLoading(address);
        // These are EXPECTs because gtest's ASSERT macros cannot be used in a function that
        // returns a value; a failed load is reported and the test goes on.
        EXPECT_TRUE(waitForOutcome());
        EXPECT_EQ(outcome_, "complete") << failure_;
        return sound;
    }
    // Counts the channel's "soundComplete" notifications.
    static std::shared_ptr<int> countEnds(SoundPlayback& channel) {
        // The listener and the test share the counter, so it stays valid whichever of them lets go
        // first.
        auto ends = std::make_shared<int>(0);
        channel.addEventListener(SoundPlayback::SOUND_COMPLETE, [ends](Event&) { ++*ends; });
        return ends;
    }

    testing::TempDir dir_;
    std::string outcome_;
    std::string failure_;
};

TEST_P(SoundTest, LengthIsTheDecodedDuration) {
    struct Case {
        int rate, channels, ms;
    };
    for (auto c : {Case{44100, 1, 300}, Case{22050, 2, 250}, Case{8000, 1, 1000}}) {
        auto file = dir_.file("clip.wav");
        writeFile(file, sineWav(c.rate, c.channels, c.ms));
        // Without this the wait would end on the "complete" of the previous case, before the new
        // file had loaded.
        outcome_.clear();
        auto sound = loaded(file.string());
        EXPECT_TRUE(sound->loaded());
        // The tolerance covers lengths that are no whole number of frames: 250 ms at 22050 Hz is
        // 5512.5 frames, written as 5512, which last 249.98 ms.
        EXPECT_NEAR(static_cast<double>(sound->length()), c.ms, 1.0) << c.rate << " Hz";
    }
}

// The first channel runs from 0 to 300 and the second from 120 to 420. The steps 120 + 179 stop at
// 299, one short of the first end; 1 more reaches it, and another 120 reaches the second. The
// final 1000 shows that the end is not announced twice.
TEST_P(SoundTest, SoundCompleteLandsExactlyAtTheEnd) {
    auto sound = loaded(tone().string());
    ASSERT_EQ(sound->length(), 300);
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    auto ends = countEnds(*channel);
    advance(120);
    EXPECT_EQ(channel->position(), 120);
    auto second = sound->play(0, 0.5);  // overlaps the first, ends on its own time
    auto secondEnds = countEnds(*second);
    advance(179);
    EXPECT_EQ(*ends, 0);
    EXPECT_TRUE(channel->active());
    advance(1);
    EXPECT_EQ(*ends, 1);
    EXPECT_FALSE(channel->active());
    EXPECT_EQ(channel->position(), 300);
    EXPECT_EQ(*secondEnds, 0);
    advance(120);
    EXPECT_EQ(*secondEnds, 1);
    advance(1000);
    EXPECT_EQ(*ends, 1);
}

TEST_P(SoundTest, PlayFromAnOffsetPlaysTheRest) {
    auto sound = loaded(tone().string());
    auto channel = sound->play(100);
    auto ends = countEnds(*channel);
    EXPECT_EQ(channel->position(), 100);
    // Starting at 100 leaves 200 ms of the 300, so 199 is the last moment before the end.
    advance(199);
    EXPECT_EQ(*ends, 0);
    advance(1);
    EXPECT_EQ(*ends, 1);

    // An offset beyond the end still gives a channel, which ends without any time passing. Its end
    // must not be announced inside play(), since the listener is added only afterwards; advance(0)
    // delivers it.
    auto pastTheEnd = sound->play(5000);
    auto pastEnds = countEnds(*pastTheEnd);
    advance(0);
    EXPECT_EQ(*pastEnds, 1);
}

TEST_P(SoundTest, StopCancelsTheEnd) {
    auto sound = loaded(tone().string());
    auto channel = sound->play();
    auto ends = countEnds(*channel);
    advance(100);
    channel->stop();
    EXPECT_FALSE(channel->active());
    // By now the clock is far past the tone's natural end, yet the position stays at 100, where
    // the channel was stopped, and no end is announced. Stopping a second time changes nothing.
    advance(1000);
    EXPECT_EQ(*ends, 0);
    EXPECT_EQ(channel->position(), 100);
    channel->stop();
    EXPECT_EQ(channel->position(), 100);
}

TEST_P(SoundTest, ForgottenChannelPlaysToItsEnd) {
    auto sound = loaded(tone().string());
    // The returned pointer is dropped at the end of this statement, so from here on only the
    // playing side can keep the channel alive. It must do so up to 299 and let go at 300.
    std::weak_ptr<SoundPlayback> channel = sound->play();
    advance(299);
    ASSERT_FALSE(channel.expired());
    EXPECT_TRUE(channel.lock()->active());
    advance(1);
    EXPECT_TRUE(channel.expired());
}

// A channel asked for before the sound is loaded counts as active straight away, but its 300 ms
// run from the moment the load completes, not from play(). The volume given at that time is kept
// as well.
TEST_P(SoundTest, ChannelPlayedWhileLoadingStartsWhenLoaded) {
    auto sound = startLoading(tone().string());
    auto channel = sound->play(0, 0.25);
    ASSERT_TRUE(channel);
    auto ends = countEnds(*channel);
    EXPECT_TRUE(channel->active());
    ASSERT_TRUE(waitForOutcome());
    const auto started = now();
    advance(299);
    EXPECT_EQ(*ends, 0);
    advance(1);
    EXPECT_EQ(*ends, 1);
    EXPECT_EQ(now() - started, 300);
    EXPECT_DOUBLE_EQ(channel->volume(), 0.25);
}

// Closing ends a channel that was waiting for the load, makes later play() calls return null and
// suppresses both outcome events.
TEST_P(SoundTest, CloseWhileLoadingDropsTheLoad) {
    auto sound = startLoading(tone().string());
    auto waiting = sound->play();
    sound->close();
    EXPECT_FALSE(waiting->active());
    EXPECT_EQ(sound->play(), nullptr);
    // The condition never holds, so this simply runs the loop for the whole limit and gives a late
    // event the chance to show up.
    loop().runUntil([] { return false; }, 100);  // a decoded result would have arrived by now
    EXPECT_EQ(outcome_, "");
    EXPECT_FALSE(sound->loaded());

    auto dropped = startLoading(tone().string());
    dropped.reset();  // destroyed mid-load: the result has nowhere to go
    loop().runUntil([] { return false; }, 100);
    EXPECT_EQ(outcome_, "");
}

// Each way to fail must end in ioError with a text, and leave a sound that has length 0 and
// returns null from play(): a missing file, bytes that are no MP3, an empty file, a truncated
// header and a file URL naming another host.
TEST_P(SoundTest, UnloadableSoundsGiveIoError) {
    writeFile(dir_.file("garbage.mp3"), Bytes(3000, 0x5a));
    writeFile(dir_.file("empty.wav"), Bytes{});
    Bytes cut = sineWav(44100, 1, 300);
    // The header is 44 bytes and its format chunk ends at byte 36, so 30 bytes stop inside that
    // chunk, before any sample data.
    cut.resize(30);
    writeFile(dir_.file("cut.wav"), cut);
    const std::string cases[] = {
        dir_.file("missing.wav").string(),
        dir_.file("garbage.mp3").string(),
        dir_.file("empty.wav").string(),
        dir_.file("cut.wav").string(),
        "file://otherhost/tone.wav",
    };
    for (const auto& address : cases) {
        outcome_.clear();
        auto sound = startLoading(address);
        ASSERT_TRUE(waitForOutcome()) << address;
        EXPECT_EQ(outcome_, "ioError") << address;
        EXPECT_FALSE(failure_.empty());
        EXPECT_EQ(sound->play(), nullptr) << address;
        EXPECT_EQ(sound->length(), 0);
    }
    EXPECT_EQ(Sound().play(), nullptr);  // never loaded
}

TEST_P(SoundTest, LoadsFromAFileUrl) {
    auto sound = loaded(FileUrl::fromPath(tone()));
    EXPECT_EQ(sound->length(), 300);
}

TEST_P(SoundTest, LoadsOverHttp) {
    testing::HttpTestServer server;
    server.serve("/music/60.wav", sineWav(44100, 2, 400), "audio/wav");
    server.serveStatus("/music/61.wav", 404);
    server.serve("/music/62.wav", std::string("<html>not a sound</html>"), "text/html");

    auto sound = loaded(server.url("/music/60.wav"));
    EXPECT_EQ(sound->length(), 400);
    // The first fails by its HTTP status; the second is delivered but holds text that cannot be
    // decoded. Both have to look the same to the listener.
    for (const char* path : {"/music/61.wav", "/music/62.wav"}) {
        outcome_.clear();
        auto failed = startLoading(server.url(path));
        ASSERT_TRUE(waitForOutcome()) << path;
        EXPECT_EQ(outcome_, "ioError") << path;
    }
}

TEST_P(SoundTest, VolumeStaysWithinZeroToOne) {
    auto sound = loaded(tone().string());
    auto channel = sound->play(0, 3.0);
    EXPECT_DOUBLE_EQ(channel->volume(), 1.0);
    channel->setVolume(0.4);
    EXPECT_DOUBLE_EQ(channel->volume(), 0.4);
    channel->setVolume(-2);
    EXPECT_DOUBLE_EQ(channel->volume(), 0.0);
    // NaN compares false with everything, so limiting by comparisons alone could let it through;
    // the volume must still read 0.
    channel->setVolume(std::nan(""));
    EXPECT_DOUBLE_EQ(channel->volume(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Mixers, SoundTest,
                         ::testing::Values(SoundMixer::Kind::Silent, SoundMixer::Kind::Device),
                         [](const auto& info) {
                             // The text becomes the end of each test's name, for which gtest
                             // allows only unique names of letters, digits and underscores.
                             return info.param == SoundMixer::Kind::Silent ? "Silent" : "Device";
                         });

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer's allocator
#endif

// Bytes of heap in use by the whole process.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer replaces malloc, so glibc's own statistics would not see these allocations.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // glibc counts large blocks that it maps directly in hblkhd and not in uordblks; a big sound
    // buffer would be missed without the sum.
    return info.uordblks + info.hblkhd;
#endif
}

class SoundMixerTest : public testing::ManualClockTest {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void SetUp() override {
        ManualClockTest::SetUp();
        SoundMixer::select(SoundMixer::Kind::Silent);  // each test makes its own device mixer
    }
    void TearDown() override {
        // A test may leave the device mixer selected, so the silent one is put back before the
        // base fixture shuts down.
        SoundMixer::select(SoundMixer::Kind::Silent);
        ManualClockTest::TearDown();
    }
    // Loads the file and waits for the outcome.
    static std::shared_ptr<Sound> loadedSound(const std::filesystem::path& file) {
        // Only COMPLETE is listened for, so a load that fails shows up as a wait that runs out.
        auto sound = std::make_shared<Sound>(file.string());
        bool complete = false;
        sound->addEventListener(Sound::COMPLETE, [&](Event&) { complete = true; });
        EXPECT_TRUE(EventLoop::get().runUntil([&] { return complete; }, 10000));
        return sound;
    }
    testing::TempDir dir_;
};

TEST_F(SoundMixerTest, WithoutAnAudioDeviceSoundsStillLoadAndEndOnTime) {
    // The driver name has to be in place before the device is opened, which happens at the first
    // play() and not when the mixer is selected.
    testing::ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundMixer::select(SoundMixer::Kind::Silent);
    SoundMixer::select(SoundMixer::Kind::Device);
    writeFile(dir_.file("tone.wav"), sineWav(44100, 2, 200));
    auto sound = loadedSound(dir_.file("tone.wav"));
    EXPECT_EQ(sound->length(), 200);

    auto channel = sound->play();  // the device fails to open here
    EXPECT_TRUE(log().contains("[SoundMixer] no audio device"));
    // The failed opening replaces the current mixer with a silent one, and the channel that caused
    // it still ends on time, at 200 ms.
    EXPECT_EQ(SoundMixer::current()->kind(), SoundMixer::Kind::Silent);
    bool ended = false;
    channel->addEventListener(SoundPlayback::SOUND_COMPLETE, [&](Event&) { ended = true; });
    advance(199);
    EXPECT_FALSE(ended);
    advance(1);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sound->play());
}

// A long sound is kept as its file: an hour of MP3 at the lowest bit rate is 3.6 MB, and
// decoded whole it would take over a gigabyte. Ten minutes of it here.
TEST_F(SoundMixerTest, ALongSoundCostsNoMoreThanItsFile) {
    // 8334 frames of 72 ms last 600048 ms, and at 72 bytes each they also take 600048 bytes.
    const int frames = 8334;
    const Bytes mp3 = sound_files::silentMp3(frames);
    writeFile(dir_.file("silence.mp3"), mp3);
    // Measured after the test's own copy of the MP3 exists, so that copy is not counted as a cost
    // of the sound.
    const std::size_t before = heapInUse();
    auto sound = loadedSound(dir_.file("silence.mp3"));
    EXPECT_EQ(sound->length(), frames * sound_files::kSilentMp3FrameMs);
    // The limit is about 2.2 MB. Ten minutes decoded to 16-bit samples, even at 8 kHz mono, would
    // take 9.6 MB and fail.
    EXPECT_LT(heapInUse() - before, 2 * mp3.size() + (1u << 20));

    SoundMixer::select(SoundMixer::Kind::Device);  // SDL's dummy driver
    auto channel = sound->play(300000);
    ASSERT_TRUE(channel);
    advance(1000);
    EXPECT_EQ(channel->position(), 301000);
    // Measured again while playing from the middle, because reaching the offset must not decode
    // and keep everything before it.
    EXPECT_LT(heapInUse() - before, 2 * mp3.size() + (1u << 20));
    channel->stop();
}

// The device is open only while sounds play, and a little after: an idle program's audio
// thread does not wake.
TEST_F(SoundMixerTest, TheDeviceClosesWhileSilentAndOpensForTheNextSound) {
    SoundMixer::select(SoundMixer::Kind::Device);  // SDL's dummy driver
    // The raw pointer relies on this mixer staying the current one, so the test makes no further
    // selection.
    auto* mixer = dynamic_cast<DeviceSoundMixer*>(SoundMixer::current().get());
    ASSERT_TRUE(mixer);
    writeFile(dir_.file("tone.wav"), sineWav(44100, 1, 300));
    auto sound = loadedSound(dir_.file("tone.wav"));
    EXPECT_FALSE(mixer->deviceOpen());  // loading needs no device

    auto first = sound->play();
    EXPECT_TRUE(mixer->deviceOpen());
    advance(300);  // the sound ends
    // Stops one millisecond before the device is due to close.
    advance(DeviceSoundMixer::kCloseAfterMs - 1);
    EXPECT_TRUE(mixer->deviceOpen());
    auto second = sound->play();  // just in time: the device stays open
    // The closing due after the first sound would fall within these 100 ms, so starting the second
    // sound has to cancel it. The full wait then counts anew from stop().
    advance(100);
    second->stop();
    advance(DeviceSoundMixer::kCloseAfterMs - 1);
    EXPECT_TRUE(mixer->deviceOpen());
    advance(1);
    EXPECT_FALSE(mixer->deviceOpen());

    auto third = sound->play();
    EXPECT_TRUE(mixer->deviceOpen());
    bool ended = false;
    third->addEventListener(SoundPlayback::SOUND_COMPLETE, [&](Event&) { ended = true; });
    advance(300);
    EXPECT_TRUE(ended);
    advance(DeviceSoundMixer::kCloseAfterMs);
    EXPECT_FALSE(mixer->deviceOpen());
}

}  // namespace
}  // namespace platform
