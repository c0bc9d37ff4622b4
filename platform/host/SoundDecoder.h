#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/Value.h"

namespace platform {

class SoundClip;

// Inside the runtime only (used by Sound): not part of its API.
// Reads sound files and checks that they decode, on a worker thread, one at a time, and
// hands each result to the event loop.
class SoundDecoder {
public:
    // Runs on the event loop: the clip, or null and the reason it could not be had.
    using Done = std::function<void(std::shared_ptr<const SoundClip> clip, std::string failure)>;

    static SoundDecoder& get();

    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;
    ~SoundDecoder();  // finishes the sound at hand, drops the rest

    void decodeFile(std::filesystem::path file, Done done);
    void decodeBytes(Bytes bytes, Done done);

private:
    struct Job {
        std::filesystem::path file;  // empty: decode bytes
        Bytes bytes;
        Done done;
    };

    SoundDecoder();
    void submit(Job job);
    void work();
    static void run(Job& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform
