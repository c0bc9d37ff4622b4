#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

class SoundReader;

// Inside the runtime only (used by DeviceSoundMixer): not part of its API.
// The voices the audio device plays. The event thread starts, stops and turns voices by
// messages through a lock-free queue, so that it never waits for the audio thread; the
// audio thread takes the messages at the start of each buffer and mixes. Voices the audio
// thread is done with go back through a second queue, so that their decoders and clips are
// freed on the event thread, never while mixing.
class VoiceMix {
public:
    using VoiceId = std::uint64_t;

    VoiceMix();
    VoiceMix(const VoiceMix&) = delete;
    VoiceMix& operator=(const VoiceMix&) = delete;
    ~VoiceMix();

    // --- the event thread
    // Ids rise with every start.
    void start(VoiceId id, std::unique_ptr<SoundReader> reader, double volume);
    // An ended or unknown voice is ignored.
    void stop(VoiceId id);
    void setVolume(VoiceId id, double volume);
    // Frees the voices the audio thread has finished with.
    void collect();
    // The last voice started that a finished buffer holds: 0 before the first.
    VoiceId lastHeard() const { return heard_.load(std::memory_order_acquire); }
    // Forgets every voice and message. Only while mix() does not run (the device is closed).
    void clear();

    // --- the audio thread
    // Takes the messages sent since the last buffer, then mixes every voice into frames
    // stereo frames (interleaved, 16-bit).
    void mix(std::int16_t* stereo, int frames);

private:
    struct Voice;
    struct Message;
    struct Queues;

    void take(Message& message);
    // Adds the voice's next frames to the mix; false once the voice has ended.
    bool add(Voice& voice, int frames);
    void giveBack(std::unique_ptr<Voice> voice);

    std::unique_ptr<Queues> queues_;
    std::atomic<VoiceId> heard_{0};
};

}  // namespace platform
