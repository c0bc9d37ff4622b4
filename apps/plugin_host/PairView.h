#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "HostView.h"
#include "PluginCopy.h"
#include "platform/core/NotificationSource.h"
#include "platform/core/Timer.h"
#include "platform/gfx/PixelRect.h"

namespace platform {
class Bitmap;
class PixelBuffer;
}  // namespace platform

namespace plugin_host {

class InputSplitter;

// A teacher's copy and a student's copy side by side, the record-and-replay road to
// watch: every relayMs the teacher's copy is asked for its blob, and every non-empty one
// is handed to the student's copy. Each copy lives on a stage of its own (plug-ins listen
// on their whole stage, so one stage would let a press reach both); the shown stage draws
// again only what changed on a copy's stage (its damage), so an unchanged pair lets the
// event loop idle, and passes input on to the copy under the pointer. When a copy changes
// its size, its stage and frame follow it, and the pair is laid out again around it.
//
// Script commands: pointer input is in the shown stage's coordinates (the student's copy
// begins right of the teacher's and the gap); getdata collects from the teacher's copy
// and relays the blob as the timer would; update goes to the student's copy; setsize
// sizes both.
class PairView : public HostView {
public:
    static constexpr int kGap = 8;
    static constexpr std::uint32_t kGapColor = 0x4A4A4A;

    PairView(const std::string& moduleFile, double width, double height, std::int64_t relayMs);
    ~PairView() override;

    platform::Stage& stage() override { return *shown_; }
    std::optional<platform::Bytes> collect() override;
    void deliver(const platform::Bytes& blob) override;
    void setSize(double width, double height) override;
    void refresh() override;
    // Redraws a copy at a frame tick when its stage has damage, for a window; headless
    // they are drawn only when a screenshot is taken.
    void followFrames() override;
    // How many times a copy has been drawn, whole or in part.
    std::uint64_t copiesDrawn() const { return copiesDrawn_; }
    // {"teacher": tree, "student": tree}
    std::string dump() override;

    PluginCopy& teacher() { return *teacher_.copy; }
    PluginCopy& student() { return *student_.copy; }

private:
    struct Side {
        std::shared_ptr<platform::Stage> stage;
        std::unique_ptr<PluginCopy> copy;
        std::shared_ptr<platform::PixelBuffer> frame;
        std::shared_ptr<platform::Bitmap> view;
    };

    void show(Side& side, const std::string& moduleFile, Role role, double width, double height);
    void takeFrame(Side& side);
    void placeSides();
    // After the copy announced "resize": its stage, frame and place follow its new size.
    void follow(Side& side);
    void relay(const platform::Bytes& blob);
    bool changed() const;
    void redrawChanged();
    void draw(Side& side, const std::optional<platform::PixelRect>& area);
    void drawWhole(Side& side);

    Side teacher_;
    Side student_;
    std::shared_ptr<platform::Stage> shown_;
    std::unique_ptr<InputSplitter> input_;
    platform::Timer relayTimer_;
    platform::ListenerId frameListener_ = 0;  // on the event loop's frame ticks
    std::uint64_t copiesDrawn_ = 0;
};

}  // namespace plugin_host
