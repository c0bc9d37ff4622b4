#pragma once

#include <cstdint>

namespace platform {

class PixelBuffer;
class PixelWatch;
class PixelWatcher;

// Tells whoever shows a pixel buffer that its pixels changed, so that nobody has to look
// at every buffer on every frame. The first write to a watched buffer (PixelWatch) after a
// delivery announces it; writes may come from any thread (images decoded on workers), and
// an announcement wakes the event loop's frames. deliver() runs on the event thread
// (stages call it before taking damage, the renderer before drawing, geometry before
// measuring) and tells each watcher of each buffer announced since the last time.
class PixelWatchers {
public:
    PixelWatchers() = delete;

    static void deliver();

private:
    friend class PixelBuffer;
    friend class PixelWatch;
    // Any thread: the buffer of that id was written.
    static void announce(std::uint64_t bufferId);
    // Event thread: a watch joins or leaves its buffer's list.
    static void attach(PixelWatch& watch);
    static void detach(PixelWatch& watch);
    static bool watches(const PixelBuffer& buffer, const PixelWatcher* watcher);
};

}  // namespace platform
