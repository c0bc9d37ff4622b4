/*
 * Decodes a sound held in memory by giving libsndfile a set of callbacks that treat the bytes as a
 * file. Handle carries both the byte position those callbacks move and the frame count that read()
 * checks against the declared length. Its address is passed to the library as user data, so it
 * sits on the heap and must stay put until sf_close().
 */
#include "platform/host/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Error.h"

namespace platform {

// libsndfile reads through these callbacks from the bytes in memory.
struct SoundFile::Handle {
    const Bytes& bytes;
    sf_count_t position = 0;
    SF_INFO info{};
    SNDFILE* file = nullptr;
    std::int64_t read = 0;  // frames handed out since the last seek, counted from there

    explicit Handle(const Bytes& source) : bytes(source) {}

    static Handle& of(void* user) { return *static_cast<Handle*>(user); }
    static sf_count_t length(void* user) { return sf_count_t(of(user).bytes.size()); }
    // Targets outside the bytes are refused and leave the position alone. With 100 bytes, an
    // offset of -10 from the end lands on 90; the end itself, 100, is allowed.
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        Handle& self = of(user);
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self.position : length(user);
        const sf_count_t target = base + offset;
        if (target < 0 || target > length(user)) return -1;
        return self.position = target;
    }
    static sf_count_t readBytes(void* out, sf_count_t count, void* user) {
        Handle& self = of(user);
        // At position 90 of 100 bytes, a request for 64 yields 10, and the next one 0, which the
        // library takes as the end.
        const sf_count_t taken = std::clamp<sf_count_t>(count, 0, length(user) - self.position);
        std::memcpy(out, self.bytes.data() + self.position, std::size_t(taken));
        self.position += taken;
        return taken;
    }
    static sf_count_t tell(void* user) { return of(user).position; }
};

SoundFile::SoundFile(const Bytes& bytes) : handle_(std::make_unique<Handle>(bytes)) {
    if (bytes.empty()) throw Error("the file is empty");
    // The empty slot is the write callback, not needed when opening for reading.
    SF_VIRTUAL_IO io{&Handle::length, &Handle::seek, &Handle::readBytes, nullptr, &Handle::tell};
    handle_->file = sf_open_virtual(&io, SFM_READ, &handle_->info, handle_.get());
    if (!handle_->file) throw Error(std::string("cannot decode the sound: ") + sf_strerror(nullptr));
    if (handle_->info.channels < 1 || handle_->info.samplerate < 1 || handle_->info.frames < 1) {
        // A constructor that throws gets no destructor call, so the file must be closed here.
        sf_close(handle_->file);
        throw Error("the file holds no sound");
    }
    // Samples past full scale in floating-point files clip, not wrap.
    sf_command(handle_->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFile::~SoundFile() {
    sf_close(handle_->file);
}

int SoundFile::channels() const { return handle_->info.channels; }
int SoundFile::rate() const { return handle_->info.samplerate; }
std::int64_t SoundFile::frames() const { return handle_->info.frames; }

bool SoundFile::seek(std::int64_t frame) {
    frame = std::clamp<std::int64_t>(frame, 0, frames());
    if (sf_seek(handle_->file, frame, SEEK_SET) < 0) return false;
    // The count continues from the new frame, which keeps the limit in read() right after a seek.
    // A failed seek leaves it unchanged.
    handle_->read = frame;
    return true;
}

std::int64_t SoundFile::read(std::int16_t* out, std::int64_t count) {
    // With 1000 frames declared and 960 read, a request for 64 is cut to 40.
    count = std::min(count, frames() - handle_->read);
    if (count <= 0) return 0;
    const sf_count_t got = sf_readf_short(handle_->file, out, count);
    if (got <= 0) {
        // Later reads then return 0 without calling the library, until a seek succeeds.
        handle_->read = frames();  // a decoding error ends the sound
        return 0;
    }
    handle_->read += got;
    return got;
}

}  // namespace platform
