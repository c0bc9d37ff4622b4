/*
 * Turns files or bytes into clips on one worker thread, in the order they were submitted. Jobs
 * pass through a queue guarded by mutex_; work() takes them off one by one and run() posts each
 * outcome, clip or reason, to the event loop, so callbacks do not run on the worker.
 */
#include "platform/host/SoundDecoder.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/core/EventLoop.h"
#include "platform/host/SoundClip.h"

namespace platform {
namespace {

// Read in one go into bytes of the file's size: the sound keeps them as they are.
Bytes readFile(const std::filesystem::path& file) {
    // Opening at the end makes tellg() give the size. An empty file reads as empty bytes, which
    // SoundFile later rejects.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error(std::strerror(errno));
    const std::streamoff size = in.tellg();
    if (size < 0) throw std::runtime_error("cannot tell its size");
    Bytes bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw std::runtime_error("cannot read it whole");
    return bytes;
}

}  // namespace

SoundDecoder& SoundDecoder::get() {
    EventLoop::get();  // made first, so that it outlives the worker
    static SoundDecoder decoder;
    return decoder;
}

// The thread starts here and uses the mutex, queue and flag at once, so worker_ must stay the last
// member declared.
SoundDecoder::SoundDecoder() : worker_([this] { work(); }) {}

SoundDecoder::~SoundDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Dropped jobs never call back. The flag is set under the lock so that the worker cannot
        // miss it between testing and waiting.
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
            // The condition also covers false wake-ups and jobs queued before the wait began.
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so submit() does not wait for a decoding to finish.
        run(job);
    }
}

void SoundDecoder::run(Job& job) {
    std::shared_ptr<const SoundClip> clip;
    std::string failure;
    try {
        if (!job.file.empty()) {
            try {
                job.bytes = readFile(job.file);
            } catch (const std::exception& e) {
                throw std::runtime_error("cannot read " + job.file.string() + ": " + e.what());
            }
        }
        clip = SoundClip::fromBytes(std::move(job.bytes));
    } catch (const std::exception& e) {
        // An exception leaving the thread would end the program, so it becomes the reason, and
        // clip stays null to mark the failure.
        failure = e.what();
    }
    EventLoop::get().post([done = std::move(job.done), clip = std::move(clip),
                           failure = std::move(failure)]() mutable { done(std::move(clip), failure); });
}

}  // namespace platform
