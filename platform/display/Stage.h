#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/EventLoop.h"
#include "platform/display/DisplayObjectContainer.h"

namespace platform {

class InputDispatcher;

// How the stage's design size is fitted to a window.
enum class StageScaleMode { ExactFit, ShowAll, NoBorder, NoScale };
// Where the stage lies in a window it does not fill exactly.
enum class StageAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
// Rendering quality: Low draws without antialiasing or image smoothing.
enum class StageQuality { Low, Medium, High, Best };

// The root of a display tree, created by the program (there may be several; current() is
// the one created last that is still alive). Stage coordinates are the global space: the
// stage's own position and scale are not applied. It runs the frame tick: at the event
// loop's frame rate it sends "enterFrame" to every display object that listens, then
// "render" when invalidate() was called. Input arrives through input().
class Stage : public DisplayObjectContainer {
public:
    explicit Stage(int stageWidth = 1280, int stageHeight = 800);
    ~Stage() override;

    static Stage* current();

    int stageWidth() const { return stageWidth_; }
    int stageHeight() const { return stageHeight_; }
    void setStageSize(int stageWidth, int stageHeight);

    StageScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(StageScaleMode mode) { scaleMode_ = mode; }
    StageAlign align() const { return align_; }
    void setAlign(StageAlign align) { align_ = align; }
    StageQuality quality() const { return quality_; }
    void setQuality(StageQuality quality) { quality_ = quality; }
    // Background colour, 0xRRGGBB; white by default.
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb) { color_ = rgb & 0xFFFFFF; }

    // Stage space → window pixels for a window of that size, by scale mode and alignment;
    // and back (for input from the window).
    Matrix windowTransform(int windowWidth, int windowHeight) const;
    Point windowToStage(Point window, int windowWidth, int windowHeight) const;

    // The frame rate of the event loop (24 is set when the loop has none).
    double frameRate() const;
    void setFrameRate(double framesPerSecond);
    // Asks for one "render" notification after the next "enterFrame".
    void invalidate() { invalidated_ = true; }

    // The object receiving key and text input, or null (then the stage receives it).
    // Sends "focusOut"/"focusIn"; an object off this stage clears the focus.
    InteractiveObject* focus() const { return focus_; }
    void setFocus(InteractiveObject* object);

    InputDispatcher& input() { return *input_; }
    const InputDispatcher& input() const { return *input_; }

    static const MemberTable& classMembers();

protected:
    const MemberTable& members() const override { return classMembers(); }

private:
    friend class DisplayObjectContainer;

    void onFrame();
    void subtreeLeaving(const DisplayObject& root);  // focus inside it is cleared

    int stageWidth_, stageHeight_;
    StageScaleMode scaleMode_ = StageScaleMode::ExactFit;
    StageAlign align_ = StageAlign::TopLeft;
    StageQuality quality_ = StageQuality::High;
    std::uint32_t color_ = 0xFFFFFF;
    bool invalidated_ = false;
    InteractiveObject* focus_ = nullptr;
    std::unique_ptr<InputDispatcher> input_;
    ListenerId frameListener_ = 0;
};

}  // namespace platform
