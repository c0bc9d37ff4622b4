/*
 * Keeps the one mixer that new channels share, made when current() first needs it. Channels hold
 * their own reference, so replacing the mixer here leaves those already playing on the old one.
 */
#include "platform/host/SoundMixer.h"

#include "platform/core/Log.h"
#include "platform/host/DeviceSoundMixer.h"
#include "platform/host/SilentSoundMixer.h"

namespace platform {
namespace {

struct Selection {
    SoundMixer::Kind wanted = SoundMixer::Kind::Device;
    std::shared_ptr<SoundMixer> mixer;
};

Selection& selection() {
    static Selection instance;
    return instance;
}

std::shared_ptr<SoundMixer> make(SoundMixer::Kind kind) {
    if (kind == SoundMixer::Kind::Silent) return std::make_shared<SilentSoundMixer>();
    return std::make_shared<DeviceSoundMixer>();
}

}  // namespace

std::shared_ptr<SoundMixer> SoundMixer::current() {
    auto& chosen = selection();
    if (!chosen.mixer) chosen.mixer = make(chosen.wanted);
    return chosen.mixer;
}

void SoundMixer::select(Kind kind) {
    auto& chosen = selection();
    if (chosen.wanted == kind && chosen.mixer) return;
    chosen.wanted = kind;
    // Only dropped here: the next current() makes the new one, so selecting a kind does not open
    // anything yet.
    chosen.mixer.reset();
}

void SoundMixer::playSilently(const std::string& failure) {
    trace("[SoundMixer] no audio device (" + failure + "): sounds play silently");
    auto& chosen = selection();
    // The wanted kind stays Device, so select(Device) afterwards finds a mixer in place and
    // changes nothing.
    if (chosen.mixer && chosen.mixer->kind() == Kind::Device) chosen.mixer = make(Kind::Silent);
}

}  // namespace platform
