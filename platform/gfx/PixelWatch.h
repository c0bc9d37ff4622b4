#pragma once

namespace platform {

class PixelBuffer;
class PixelWatcher;

// One watcher's watch on one pixel buffer, for as long as it lives: the watcher is told of
// the buffer's writes (see PixelWatchers). The owner keeps the buffer alive meanwhile.
// Event thread only; watching and stopping cost the same however many watch one buffer.
class PixelWatch {
public:
    PixelWatch() = default;
    // A null buffer watches nothing.
    PixelWatch(PixelBuffer* buffer, PixelWatcher& watcher);
    PixelWatch(PixelWatch&& other) noexcept;
    PixelWatch& operator=(PixelWatch&& other) noexcept;
    PixelWatch(const PixelWatch&) = delete;
    PixelWatch& operator=(const PixelWatch&) = delete;
    ~PixelWatch() { reset(); }

    void reset();
    bool watching() const { return buffer_ != nullptr; }

private:
    friend class PixelWatchers;
    void takeOver(PixelWatch& other);  // this one takes other's place in the buffer's list

    PixelBuffer* buffer_ = nullptr;
    PixelWatcher* watcher_ = nullptr;
    PixelWatch* previous_ = nullptr;
    PixelWatch* next_ = nullptr;
};

}  // namespace platform
