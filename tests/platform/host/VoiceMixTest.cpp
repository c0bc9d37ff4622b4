/*
 * Checks how VoiceMix adds voices into interleaved stereo blocks and how SoundReader turns WAV
 * data into 44.1 kHz frames. Clips built in memory are wrapped in readers, and a mix takes
 * ownership of each reader under a voice number. Starts, stops and volume changes show in the next
 * block mixed, and every block continues where the last one ended. To follow ownership, the tests
 * drop their own clip pointers and watch weak ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SoundFiles.h"
#include "platform/host/SoundClip.h"
#include "platform/host/SoundReader.h"
#include "platform/host/VoiceMix.h"

namespace platform {
namespace {

// One block is about 5.8 ms at 44.1 kHz, so even a 10 ms clip spans two blocks.
constexpr int kFrames = 256;

// A mono ramp that crosses zero, so that mixing errors show in every sample.
std::int16_t ramp(std::uint32_t frame) { return std::int16_t(int(frame * 37 % 20000) - 10000); }

std::shared_ptr<const SoundClip> clipOf(Bytes file) { return SoundClip::fromBytes(std::move(file)); }

// With one channel the right value goes unused; with more than two, every channel after the first
// gets it.
std::shared_ptr<const SoundClip> constantClip(int channels, int ms, std::int16_t left, std::int16_t right) {
    return clipOf(sound_files::pcmWav(44100, channels, ms, [=](std::uint32_t, int c) { return c == 0 ? left : right; }));
}

std::unique_ptr<SoundReader> readerOf(const std::shared_ptr<const SoundClip>& clip, std::int64_t fromMs = 0) {
    return std::make_unique<SoundReader>(clip, fromMs);
}

std::vector<std::int16_t> mixed(VoiceMix& mix) {
    // Filled with a value other than silence, so a sample that mix() fails to write shows up, even
    // where zero is expected.
    std::vector<std::int16_t> out(2 * kFrames, 12345);
    mix.mix(out.data(), kFrames);
    return out;
}

// Voices are summed first and rounded once, with halves going to the even neighbour: ramp(1) is
// -9963, so at half volume plus 1000 the sum is -3981.5 and the sample -3982.
std::int16_t scaled(double sum) { return std::int16_t(std::lrint(sum)); }

TEST(VoiceMixTest, VoicesAreMixedAtTheirVolumeMonoOnBothSides) {
    const auto mono = clipOf(sound_files::pcmWav(44100, 1, 100, [](std::uint32_t f, int) { return ramp(f); }));
    const auto stereo = constantClip(2, 100, 1000, -3000);
    VoiceMix mix;
    mix.start(1, readerOf(mono), 0.5);
    mix.start(2, readerOf(stereo), 1.0);
    // Starting a voice does not count as hearing it; the number moves only when a block has been
    // mixed with it.
    EXPECT_EQ(mix.lastHeard(), 0u);
    auto out = mixed(mix);
    EXPECT_EQ(mix.lastHeard(), 2u);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        ASSERT_EQ(out[2 * f], scaled(ramp(f) * 0.5 + 1000)) << f;
        ASSERT_EQ(out[2 * f + 1], scaled(ramp(f) * 0.5 - 3000)) << f;
    }

    mix.setVolume(2, 0.0);
    mix.setVolume(99, 1.0);  // unknown: ignored
    out = mixed(mix);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        // The mono voice goes on at frame 256 while the muted one adds nothing: ramp(256) is -528,
        // so both sides begin at -264.
        ASSERT_EQ(out[2 * f], scaled(ramp(kFrames + f) * 0.5)) << f;
        ASSERT_EQ(out[2 * f + 1], out[2 * f]) << f;
    }
}

TEST(VoiceMixTest, LoudVoicesClipInsteadOfWrapping) {
    VoiceMix mix;
    mix.start(1, readerOf(constantClip(2, 50, 30000, -30000)), 1.0);
    mix.start(2, readerOf(constantClip(2, 50, 30000, -30000)), 1.0);
    const auto out = mixed(mix);
    // The sums are 60000 and -60000. Kept to 16 bits without a limit, 60000 would wrap to -5536.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
}

// The audio thread never frees: a voice it is done with is freed by collect().
TEST(VoiceMixTest, EndedAndStoppedVoicesAreFreedByCollect) {
    VoiceMix mix;
    auto shortClip = constantClip(1, 10, 1000, 0);  // 441 frames
    std::weak_ptr<const SoundClip> shortAlive = shortClip;
    mix.start(1, readerOf(shortClip), 1.0);
    // From here the reader inside the mix holds the only reference, so the weak pointer tells when
    // the voice is freed.
    shortClip.reset();
    EXPECT_EQ(mixed(mix)[2 * 255], 1000);
    auto out = mixed(mix);
    // The first block took 256 of the 441 frames, leaving 185: indexes 0 to 184 still sound and
    // the rest of the block must be silent.
    EXPECT_EQ(out[2 * 184], 1000);
    EXPECT_EQ(out[2 * 185], 0);
    EXPECT_EQ(out[2 * 255 + 1], 0);
    EXPECT_FALSE(shortAlive.expired());
    mix.collect();
    EXPECT_TRUE(shortAlive.expired());

    auto longClip = constantClip(1, 1000, 2000, 0);
    std::weak_ptr<const SoundClip> longAlive = longClip;
    mix.start(2, readerOf(longClip), 1.0);
    longClip.reset();
    EXPECT_EQ(mixed(mix)[0], 2000);
    mix.stop(2);
    mix.stop(2);  // again: ignored
    EXPECT_EQ(mixed(mix)[0], 0);
    // The stopped voice is already silent but still holds its clip, until collect() runs.
    EXPECT_FALSE(longAlive.expired());
    mix.collect();
    EXPECT_TRUE(longAlive.expired());
}

// One voice is already playing and the other is still waiting to be taken when clear() runs. Both
// must release the clip without a collect(), and the waiting start must not take effect later.
TEST(VoiceMixTest, ClearDropsVoicesAndMessages) {
    VoiceMix mix;
    auto clip = constantClip(1, 1000, 2000, 0);
    std::weak_ptr<const SoundClip> alive = clip;
    mix.start(1, readerOf(clip), 1.0);
    mixed(mix);
    mix.start(2, readerOf(clip), 1.0);  // not taken yet
    clip.reset();
    mix.clear();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(mixed(mix)[0], 0);
}

// How a reader turns a file into frames at 44.1 kHz.
TEST(SoundReaderTest, StartsAtItsOffsetAndKeepsTwoChannelsAtTheOutputRate) {
    const auto mono = clipOf(sound_files::pcmWav(44100, 1, 300, [](std::uint32_t f, int) { return ramp(f); }));
    std::vector<std::int16_t> frames(2 * kFrames);
    SoundReader fromTheMiddle(mono, 100);
    EXPECT_EQ(fromTheMiddle.channels(), 1);
    ASSERT_EQ(fromTheMiddle.read(frames.data(), 4), 4);
    // 100 ms at 44.1 kHz is 4410 frames. A mono reader writes one sample per frame, so index 3 is
    // the fourth frame.
    EXPECT_EQ(frames[0], ramp(4410));
    EXPECT_EQ(frames[3], ramp(4413));

    const auto four = clipOf(sound_files::pcmWav(44100, 4, 50, [](std::uint32_t f, int c) {
        return std::int16_t(c * 1000 + int(f % 7));
    }));
    // The buffer has room for two samples per frame, so the reader must drop channels three and
    // four. Frame 9 gives 9 % 7 = 2 on the left and 1002 on the right.
    SoundReader firstTwo(four, 0);
    EXPECT_EQ(firstTwo.channels(), 2);
    ASSERT_EQ(firstTwo.read(frames.data(), kFrames), kFrames);
    EXPECT_EQ(frames[2 * 9], 2);
    EXPECT_EQ(frames[2 * 9 + 1], 1002);

    struct Case {
        int rate, channels;
    };
    for (const Case c : {Case{22050, 1}, Case{8000, 2}, Case{48000, 1}}) {
        const auto clip = clipOf(sound_files::pcmWav(c.rate, c.channels, 200, [](std::uint32_t, int) {
            return std::int16_t(8000);
        }));
        SoundReader reader(clip, 0);
        int total = 0, got = 0;
        std::int16_t middle = 0;
        while ((got = reader.read(frames.data(), kFrames)) > 0) {
            // Reached after 16 full blocks, near the middle of the clip and away from resampling
            // effects at its edges. A short read before this point would skip 4096, leave the
            // value at 0 and fail the check.
            if (total == 4096) middle = frames[0];
            total += got;
        }
        // 200 ms is 8820 frames at the output rate, whatever the file's own rate; converting may
        // add or lose a few at the ends.
        EXPECT_NEAR(total, 8820, 64) << c.rate << " Hz";
        EXPECT_NEAR(middle, 8000, 80) << c.rate << " Hz";
    }
}

}  // namespace
}  // namespace platform
