#include "platform/host/AudioDevice.h"

#include <SDL.h>

#include "platform/core/Error.h"
#include "platform/host/VoiceMix.h"

namespace platform {
namespace {

void fill(void* voices, Uint8* stream, int length) {
    static_cast<VoiceMix*>(voices)->mix(reinterpret_cast<std::int16_t*>(stream),
                                        length / int(AudioDevice::kChannels * sizeof(std::int16_t)));
}

}  // namespace

AudioDevice::AudioDevice(VoiceMix& voices) {
    // The audio subsystem lives only while a device is open: some drivers keep a thread
    // of their own that wakes even with no device.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw Error(SDL_GetError());
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = kBufferFrames;
    wanted.callback = fill;
    wanted.userdata = &voices;
    SDL_AudioSpec obtained{};
    id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id_ == 0) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw Error(reason);
    }
    SDL_PauseAudioDevice(id_, 0);
}

AudioDevice::~AudioDevice() {
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
