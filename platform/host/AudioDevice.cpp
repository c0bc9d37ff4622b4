/*
 * Holds the process's one SDL_mixer output and decodes sounds into its fixed format. open() brings
 * up SDL's audio subsystem, then the mixer device, then the codecs; closeLocked() undoes all
 * three. Both expect the caller to hold the mutex, which also covers decode(), because SDL_mixer
 * converts a sound to the format of the device open at that moment.
 */
#include "platform/host/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/host/SoundClip.h"

namespace platform {
namespace {

constexpr int kRate = 44100;
constexpr Uint16 kFormat = AUDIO_S16SYS;
constexpr int kChannels = 2;
// Two channels of 16-bit samples: 4 bytes per frame.
constexpr int kBytesPerFrame = kChannels * 2;

}  // namespace

AudioDevice& AudioDevice::get() {
    static AudioDevice device;
    return device;
}

AudioDevice::~AudioDevice() {
    close();
}

AudioDevice::Output AudioDevice::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

bool AudioDevice::openSpeakers(std::string& failure) {
    std::lock_guard lock(mutex_);
    if (output_ == Output::Speakers) return true;
    // The dummy output has to go first; if the speakers then fail to open, the output stays
    // Closed.
    closeLocked();
    return open(nullptr, Output::Speakers, failure);
}

bool AudioDevice::openDummy(std::string& failure) {
    std::lock_guard lock(mutex_);
    if (output_ != Output::Closed) return true;
    return open("dummy", Output::Dummy, failure);
}

// driver null: whatever SDL picks (SDL_AUDIODRIVER, else the system's default).
bool AudioDevice::open(const char* driver, Output output, std::string& failure) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // The hint matters only during initialisation; left set, it would make a later openSpeakers()
    // get the dummy driver too.
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (initialised != 0) {
        failure = SDL_GetError();
        return false;
    }
    // The final 0 allows no change of format, so SDL converts for the hardware and clips keep one
    // layout.
    if (Mix_OpenAudioDevice(kRate, kFormat, kChannels, AudioDevice::kBufferFrames, nullptr, 0) != 0) {
        failure = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int codecs = MIX_INIT_MP3 | MIX_INIT_OGG;
    // A missing codec is only logged: the output still opens, and WAV needs neither of them.
    if ((Mix_Init(codecs) & codecs) != codecs)
        trace(std::string("[AudioDevice] some sound formats cannot be decoded: ") + Mix_GetError());
    output_ = output;
    return true;
}

void AudioDevice::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

void AudioDevice::closeLocked() {
    if (output_ == Output::Closed) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output_ = Output::Closed;
}

std::shared_ptr<SoundClip> AudioDevice::decode(const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    if (output_ == Output::Closed) throw Error("no audio output is open to decode for");
    if (bytes.empty()) throw Error("the file is empty");
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_mixer free source, on failure as well.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
    if (!chunk) throw Error(std::string("cannot decode the sound: ") + Mix_GetError());
    return std::make_shared<SoundClip>(chunk, kBytesPerFrame, kRate);
}

}  // namespace platform
