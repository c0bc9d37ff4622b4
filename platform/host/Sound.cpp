/*
 * Loads a sound and hands out playings of it. A load goes through an HTTP transfer or straight to
 * the decoder, and unless close() comes first it ends on the event loop in finishLoad() or fail(),
 * which settle the state, start or abandon the channels that play() queued, and dispatch the
 * outcome. The ticket made in load() ties a pending decoder result to this object: once it is
 * gone, a late result finds nothing and is dropped.
 */
#include "platform/host/Sound.h"

#include <utility>

#include "platform/core/Event.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/host/SoundPlayback.h"
#include "platform/host/SoundClip.h"
#include "platform/host/SoundDecoder.h"
#include "platform/host/SoundMixer.h"
#include "platform/io/FileUrl.h"
#include "platform/net/HttpTransfer.h"

namespace platform {
namespace {

bool isHttp(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

}  // namespace

Sound::Sound() = default;

Sound::Sound(std::string address) {
    load(std::move(address));
}

Sound::~Sound() {
    abandonWaiting();
}

void Sound::load(std::string address) {
    if (state_ != State::Empty) {
        trace("[Sound] " + url_ + " is already loaded; load of " + address + " ignored");
        return;
    }
    url_ = std::move(address);
    state_ = State::Loading;
    ticket_ = std::make_shared<Sound*>(this);

    if (isHttp(url_)) {
        fetch();
        return;
    }
    std::filesystem::path file = url_;
    if (url_.rfind("file:", 0) == 0) {
        auto local = FileUrl::toPath(url_);
        if (!local) {
            // Posted rather than called directly, because load() may be running inside the
            // constructor, before a caller could listen for "ioError".
            EventLoop::get().post([ticket = std::weak_ptr<Sound*>(ticket_)] {
                if (auto sound = ticket.lock()) (*sound)->fail("not a local file URL");
            });
            return;
        }
        file = *local;
    }
    SoundDecoder::get().decodeFile(file, whenDecoded());
}

void Sound::fetch() {
    HttpTransfer::Callbacks callbacks;
    // The transfer belongs to this sound, so its callbacks can use this; the decoding that follows
    // can outlast the sound and goes by the ticket instead.
    callbacks.onComplete = [this](const HttpResponse& response) {
        SoundDecoder::get().decodeBytes(response.body, whenDecoded());
    };
    callbacks.onFailure = [this](const HttpFailure& failure) { fail(failure.message); };
    transfer_ = HttpTransfer::start(HttpRequest{url_, {}}, std::move(callbacks));
}

std::function<void(std::shared_ptr<const SoundClip>, std::string)> Sound::whenDecoded() {
    return [ticket = std::weak_ptr<Sound*>(ticket_)](std::shared_ptr<const SoundClip> clip,
                                                       const std::string& failure) {
        if (auto sound = ticket.lock()) (*sound)->finishLoad(std::move(clip), failure);
    };
}

void Sound::close() {
    if (state_ != State::Loading) return;
    if (transfer_) transfer_->cancel();
    // The download may be over and its bytes already with the decoder, where cancel() has no
    // effect; dropping the ticket covers that stage.
    ticket_.reset();
    state_ = State::Closed;
    abandonWaiting();
}

std::int64_t Sound::length() const {
    return clip_ ? clip_->durationMs() : 0;
}

std::shared_ptr<SoundPlayback> Sound::play(std::int64_t startMs, double volume) {
    if (state_ != State::Loading && state_ != State::Ready) return nullptr;
    // The mixer is picked now even if the channel has to wait, so a later SoundMixer::select()
    // does not move it.
    auto channel = std::make_shared<SoundPlayback>(SoundPlayback::Token{}, SoundMixer::current(),
                                                  startMs, volume);
    if (state_ == State::Ready) channel->begin(clip_);
    else waiting_.push_back(channel);
    return channel;
}

void Sound::finishLoad(std::shared_ptr<const SoundClip> clip, const std::string& failure) {
    if (!clip) {
        fail(failure);
        return;
    }
    ticket_.reset();
    clip_ = std::move(clip);
    state_ = State::Ready;
    // The clip and state are set by now, so a "complete" listener that calls play() gets a channel
    // that begins at once.
    for (auto& channel : std::exchange(waiting_, {})) channel->begin(clip_);
    dispatch(COMPLETE);
}

void Sound::fail(const std::string& failure) {
    ticket_.reset();
    state_ = State::Failed;
    abandonWaiting();
    trace("[Sound] cannot load " + url_ + ": " + failure);
    Event event(IO_ERROR, false, Value(failure));
    dispatchEvent(event);
}

void Sound::abandonWaiting() {
    // The list is emptied before the loop, so a channel is abandoned once and then released.
    for (auto& channel : std::exchange(waiting_, {})) channel->abandon();
}

}  // namespace platform
