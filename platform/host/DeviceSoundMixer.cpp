#include "platform/host/DeviceSoundMixer.h"

#include <SDL_mixer.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/host/SoundClip.h"

namespace platform {
namespace {

int mixerVolume(double volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

}  // namespace

DeviceSoundMixer::DeviceSoundMixer() {
    Mix_SetPostMix([](void* self, Uint8*, int) {
        auto* mixer = static_cast<DeviceSoundMixer*>(self);
        mixer->heard_.store(mixer->started_.load());
    }, this);
}

DeviceSoundMixer::~DeviceSoundMixer() {
    Mix_SetPostMix(nullptr, nullptr);
    for (auto& [id, voice] : voices_) Mix_FreeChunk(voice.part);
}

int DeviceSoundMixer::playOnFreeChannel(Mix_Chunk* part) {
    int channel = Mix_PlayChannel(-1, part, 0);
    if (channel >= 0) return channel;
    // Every channel is busy: make room rather than drop the sound.
    int count = Mix_AllocateChannels(-1);
    Mix_AllocateChannels(count * 2);
    return Mix_PlayChannel(-1, part, 0);
}

SoundMixer::VoiceId DeviceSoundMixer::start(const std::shared_ptr<const SoundClip>& clip,
                                            std::int64_t fromMs, double volume) {
    Uint32 offset = clip->byteOffsetAt(fromMs);
    if (offset >= clip->byteLength()) return 0;
    Mix_Chunk* part = Mix_QuickLoad_RAW(clip->chunk()->abuf + offset, clip->byteLength() - offset);
    if (!part) {
        trace(std::string("[SoundMixer] cannot play a sound: ") + Mix_GetError());
        return 0;
    }
    SDL_LockAudio();
    int channel = playOnFreeChannel(part);
    if (channel >= 0) started_.store(next_);
    SDL_UnlockAudio();
    if (channel < 0) {
        trace(std::string("[SoundMixer] cannot play a sound: ") + Mix_GetError());
        Mix_FreeChunk(part);
        return 0;
    }
    Mix_Volume(channel, mixerVolume(volume));
    VoiceId id = next_++;
    voices_.emplace(id, Voice{channel, part, clip});
    return id;
}

void DeviceSoundMixer::setVolume(VoiceId voice, double volume) {
    auto found = voices_.find(voice);
    if (found == voices_.end()) return;
    if (Mix_GetChunk(found->second.channel) == found->second.part)
        Mix_Volume(found->second.channel, mixerVolume(volume));
}

void DeviceSoundMixer::stop(VoiceId voice) {
    auto found = voices_.find(voice);
    if (found == voices_.end()) return;
    Mix_FreeChunk(found->second.part);
    voices_.erase(found);
}

}  // namespace platform
