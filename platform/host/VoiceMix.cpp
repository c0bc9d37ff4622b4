/*
 * Mixes the playing voices into 16-bit stereo buffers on the audio thread while the event thread
 * steers them. start(), stop() and setVolume() queue messages; mix() applies them through take()
 * in the order sent, then has add() sum each voice. An ended or stopped voice goes through
 * giveBack() to the `done` queue, which collect() empties. Apart from the two queues and heard_,
 * the state belongs to the audio thread, so clear() may touch it only while mix() does not run.
 */
#include "platform/host/VoiceMix.h"

#include <readerwriterqueue/readerwriterqueue.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/host/SoundReader.h"

namespace platform {
namespace {

// Room enough that neither queue fills while the device plays: the audio thread empties
// the messages every few milliseconds, and the event thread collects at every message.
constexpr std::size_t kQueueRoom = 1024;
constexpr std::size_t kVoiceRoom = 256;

}  // namespace

struct VoiceMix::Voice {
    VoiceId id;
    std::unique_ptr<SoundReader> reader;
    float volume;
};

struct VoiceMix::Message {
    enum class Kind { Start, Stop, Volume };
    Kind kind = Kind::Stop;
    VoiceId id = 0;
    float volume = 0;
    std::unique_ptr<Voice> voice;  // Start only
};

struct VoiceMix::Queues {
    moodycamel::ReaderWriterQueue<Message> messages{kQueueRoom};          // event thread -> audio thread
    moodycamel::ReaderWriterQueue<std::unique_ptr<Voice>> done{kQueueRoom};  // audio thread -> event thread

    // The audio thread's own.
    std::vector<std::unique_ptr<Voice>> playing;
    std::vector<std::unique_ptr<Voice>> notYetGivenBack;  // when `done` was full
    std::vector<float> sum;
    std::vector<std::int16_t> samples;
    VoiceId newestTaken = 0;

    // Reserved up front, so that push_back() on the audio thread does not allocate until a list
    // outgrows 256 voices.
    Queues() {
        playing.reserve(kVoiceRoom);
        notYetGivenBack.reserve(kVoiceRoom);
    }
};

VoiceMix::VoiceMix() : queues_(std::make_unique<Queues>()) {}

VoiceMix::~VoiceMix() = default;

void VoiceMix::start(VoiceId id, std::unique_ptr<SoundReader> reader, double volume) {
    Message message;
    message.kind = Message::Kind::Start;
    message.id = id;
    message.voice = std::make_unique<Voice>(Voice{id, std::move(reader), float(volume)});
    // enqueue() adds a block when the queue is full, so the message is not dropped; the audio
    // thread uses try_enqueue(), which does not allocate.
    queues_->messages.enqueue(std::move(message));
    collect();
}

void VoiceMix::stop(VoiceId id) {
    Message message;
    message.kind = Message::Kind::Stop;
    message.id = id;
    queues_->messages.enqueue(std::move(message));
    collect();
}

void VoiceMix::setVolume(VoiceId id, double volume) {
    Message message;
    message.kind = Message::Kind::Volume;
    message.id = id;
    message.volume = float(volume);
    queues_->messages.enqueue(std::move(message));
}

void VoiceMix::collect() {
    std::unique_ptr<Voice> voice;
    while (queues_->done.try_dequeue(voice)) voice.reset();
}

// Reads the message queue from mix()'s end. newestTaken and heard_ keep their values, so
// lastHeard() still names the earlier voice afterwards.
void VoiceMix::clear() {
    Message message;
    while (queues_->messages.try_dequeue(message)) message.voice.reset();
    queues_->playing.clear();
    queues_->notYetGivenBack.clear();
    collect();
}

void VoiceMix::mix(std::int16_t* stereo, int frames) {
    Queues& q = *queues_;
    const VoiceId heardBefore = q.newestTaken;
    Message message;
    while (q.messages.try_dequeue(message)) take(message);

    q.sum.assign(std::size_t(frames) * 2, 0.0f);
    if (q.samples.size() < q.sum.size()) q.samples.resize(q.sum.size());
    // A finished voice is replaced by the last one and `i` stays put, so the voice moved in is
    // mixed next instead of skipped. The order of voices does not matter to a sum.
    for (std::size_t i = 0; i < q.playing.size();) {
        if (add(*q.playing[i], frames)) {
            ++i;
            continue;
        }
        giveBack(std::move(q.playing[i]));
        q.playing[i] = std::move(q.playing.back());
        q.playing.pop_back();
    }
    // The sum is kept in 16-bit sample units: two voices at 20000 make 40000, which is cut to
    // 32767 instead of wrapping round.
    for (std::size_t i = 0; i < q.sum.size(); ++i)
        stereo[i] = std::int16_t(std::lrint(std::clamp(q.sum[i], -32768.0f, 32767.0f)));

    while (!q.notYetGivenBack.empty() && q.done.try_enqueue(std::move(q.notYetGivenBack.back())))
        q.notYetGivenBack.pop_back();
    // Stored after the samples are written, so that lastHeard() does not name a voice before its
    // buffer is filled.
    if (q.newestTaken != heardBefore) heard_.store(q.newestTaken, std::memory_order_release);
}

void VoiceMix::take(Message& message) {
    Queues& q = *queues_;
    if (message.kind == Message::Kind::Start) {
        // Counts as taken even if a Stop in the same batch removes the voice before it is mixed.
        q.newestTaken = message.id;
        q.playing.push_back(std::move(message.voice));
        return;
    }
    auto found = std::find_if(q.playing.begin(), q.playing.end(),
                              [&](const std::unique_ptr<Voice>& voice) { return voice->id == message.id; });
    if (found == q.playing.end()) return;
    if (message.kind == Message::Kind::Volume) {
        (*found)->volume = message.volume;
        return;
    }
    giveBack(std::move(*found));
    *found = std::move(q.playing.back());
    q.playing.pop_back();
}

bool VoiceMix::add(Voice& voice, int frames) {
    Queues& q = *queues_;
    const int got = voice.reader->read(q.samples.data(), frames);
    const float volume = voice.volume;
    if (voice.reader->channels() == 1) {
        for (int frame = 0; frame < got; ++frame) {
            const float sample = float(q.samples[std::size_t(frame)]) * volume;
            q.sum[std::size_t(2 * frame)] += sample;
            q.sum[std::size_t(2 * frame + 1)] += sample;
        }
    } else {
        for (std::size_t i = 0; i < std::size_t(2 * got); ++i) q.sum[i] += float(q.samples[i]) * volume;
    }
    // A short read means the end, but the frames it did give are already in the sum.
    return got == frames;
}

void VoiceMix::giveBack(std::unique_ptr<Voice> voice) {
    // A failed try_enqueue() leaves the pointer in `voice`, so it can still be kept for mix() to
    // offer again.
    if (!queues_->done.try_enqueue(std::move(voice))) queues_->notYetGivenBack.push_back(std::move(voice));
}

}  // namespace platform
