#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/core/Value.h"

// Sound files made in memory for the tests.
namespace platform::sound_files {

using Sample = std::function<std::int16_t(std::uint32_t frame, int channel)>;

inline void putLittleEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 16-bit PCM WAV file, ms long, whose channel c of frame f holds sample(f, c).
inline Bytes pcmWav(int rate, int channels, int ms, const Sample& sample) {
    const std::uint32_t frames = static_cast<std::uint32_t>(rate) * static_cast<std::uint32_t>(ms) / 1000;
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2;
    Bytes wav;
    wav.reserve(44 + dataBytes);
    auto tag = [&](const char* text) { wav.insert(wav.end(), text, text + 4); };
    tag("RIFF");
    putLittleEndian(wav, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2);  // PCM
    putLittleEndian(wav, static_cast<std::uint32_t>(channels), 2);
    putLittleEndian(wav, static_cast<std::uint32_t>(rate), 4);
    putLittleEndian(wav, static_cast<std::uint32_t>(rate * channels * 2), 4);
    putLittleEndian(wav, static_cast<std::uint32_t>(channels * 2), 2);
    putLittleEndian(wav, 16, 2);
    tag("data");
    putLittleEndian(wav, dataBytes, 4);
    for (std::uint32_t frame = 0; frame < frames; ++frame)
        for (int c = 0; c < channels; ++c) putLittleEndian(wav, static_cast<std::uint16_t>(sample(frame, c)), 2);
    return wav;
}

// A 440 Hz sine on every channel.
inline Bytes sineWav(int rate, int channels, int ms) {
    return pcmWav(rate, channels, ms, [rate](std::uint32_t frame, int) {
        return static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * frame / rate));
    });
}

// MP3 frames of silence (MPEG-2.5 layer III, 8 kHz mono, 8 kb/s): 72 bytes for every 72 ms,
// the smallest an MP3 gets; an hour of it is 3.6 MB.
constexpr std::int64_t kSilentMp3FrameMs = 72;
inline Bytes silentMp3(int frames) {
    Bytes mp3;
    for (int i = 0; i < frames; ++i) {
        const std::uint8_t header[] = {0xFF, 0xE3, 0x18, 0xC4};
        mp3.insert(mp3.end(), header, header + 4);
        mp3.insert(mp3.end(), 68, 0);  // side information and data of a silent frame
    }
    return mp3;
}

}  // namespace platform::sound_files
