#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationSource.h"

namespace platform {

class HttpTransfer;
class SoundPlayback;
class SoundClip;

// A sound loaded from an address: a file path, a "file:" URL, or an http(s) URL. Loading
// runs off the event thread and ends with "complete" or "ioError" (payload: the reason),
// both delivered later on the event loop. WAV, MP3, Ogg (Vorbis, Opus), FLAC and AIFF are
// understood. The file's bytes are kept, not its decoded samples: every playing decodes
// as it plays, so a long sound costs no more than its file.
class Sound : public NotificationSource {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* IO_ERROR = "ioError";

    Sound();
    explicit Sound(std::string address);  // starts loading
    ~Sound() override;

    // Starts loading; a sound loads once (a second load is logged and ignored).
    void load(std::string address);
    // Gives up a load in progress: no "complete" or "ioError" follows, channels waiting
    // for it never start, and the sound cannot be played. A loaded sound stays playable.
    void close();

    const std::string& url() const { return url_; }
    bool loaded() const { return state_ == State::Ready; }
    // Milliseconds of audio; 0 until loaded.
    std::int64_t length() const;

    // Plays from startMs at volume (0..1). While the sound is still loading, the channel
    // waits and starts when the load completes. Null when the sound cannot be played:
    // never loaded, failed, or closed before it loaded.
    std::shared_ptr<SoundPlayback> play(std::int64_t startMs = 0, double volume = 1.0);

private:
    enum class State { Empty, Loading, Ready, Failed, Closed };

    void fetch();
    // The decoder's callback: delivers to this sound unless the load was dropped meanwhile.
    std::function<void(std::shared_ptr<const SoundClip>, std::string)> whenDecoded();
    void finishLoad(std::shared_ptr<const SoundClip> clip, const std::string& failure);
    void fail(const std::string& failure);
    void abandonWaiting();

    State state_ = State::Empty;
    std::string url_;
    std::shared_ptr<const SoundClip> clip_;
    // Posted load results find the sound through this ticket; dropping it cancels them.
    std::shared_ptr<Sound*> ticket_;
    std::unique_ptr<HttpTransfer> transfer_;  // an http(s) load; never calls back once gone
    std::vector<std::shared_ptr<SoundPlayback>> waiting_;
};

}  // namespace platform
