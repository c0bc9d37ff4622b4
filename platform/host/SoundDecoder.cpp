/*
 * Queues decode jobs, runs them one at a time on a worker thread and posts each outcome to the
 * event loop. A job that names a file is first read into bytes, so both kinds of job meet at the
 * same decode call. The mutex guards the queue and the stop flag but is not held while a sound is
 * decoded, so submitting does not wait for decoding.
 */
#include "platform/host/SoundDecoder.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/EventLoop.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/SoundClip.h"

namespace platform {
namespace {

Bytes readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(std::strerror(errno));
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

SoundDecoder& SoundDecoder::get() {
    // The loop and the audio device are made first, so they outlive the worker.
    EventLoop::get();
    AudioDevice::get();
    static SoundDecoder decoder;
    return decoder;
}

// The thread is the last member declared, so the mutex, queue and flag exist before work() touches
// them.
SoundDecoder::SoundDecoder() : worker_([this] { work(); }) {}

SoundDecoder::~SoundDecoder() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock: otherwise the worker could test its condition, miss the change and
        // sleep through the wake-up, and join() would hang.
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void SoundDecoder::decodeFile(std::filesystem::path file, Done done) {
    submit(Job{std::move(file), {}, std::move(done)});
}

void SoundDecoder::decodeBytes(Bytes bytes, Done done) {
    submit(Job{{}, std::move(bytes), std::move(done)});
}

void SoundDecoder::submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SoundDecoder::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        run(job);
    }
    SDL_TLSCleanup();  // SDL keeps its error text per thread and frees it only for its own threads
}

void SoundDecoder::run(Job& job) {
    std::shared_ptr<SoundClip> clip;
    std::string failure;
    try {
        if (!job.file.empty()) {
            try {
                job.bytes = readFile(job.file);
            } catch (const std::exception& e) {
                throw std::runtime_error("cannot read " + job.file.string() + ": " + e.what());
            }
        }
        clip = AudioDevice::get().decode(job.bytes);
    } catch (const std::exception& e) {
        // An exception that left the thread function would end the program, so it becomes the
        // failure text and the clip stays null.
        failure = e.what();
    }
    EventLoop::get().post([done = std::move(job.done), clip = std::move(clip),
                           failure = std::move(failure)]() mutable { done(std::move(clip), failure); });
}

}  // namespace platform
