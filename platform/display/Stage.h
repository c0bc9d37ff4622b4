#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>

#include "platform/core/EventLoop.h"
#include "platform/display/DisplayContainer.h"
#include "platform/gfx/PixelRect.h"

namespace platform {

class InputDispatcher;

// Rendering quality: Low draws without antialiasing or image smoothing.
enum class RenderQuality { Low, Medium, High, Best };

// The root of a display tree, created by the program (there may be several; current() is
// the one created last that is still alive). Stage coordinates are the global space: the
// stage's own position and scale are not applied. It runs the frame tick: at the event
// loop's frame rate it sends "enterFrame" to every display object that listens, then
// "render" when invalidate() was called. While nothing listens and nothing is invalidated
// it needs no ticks (a window showing it may still need them for its damage). Input
// arrives through input().
class Stage : public DisplayContainer {
public:
    explicit Stage(int stageWidth = 1280, int stageHeight = 800);
    ~Stage() override;

    static Stage* current();

    int stageWidth() const { return stageWidth_; }
    int stageHeight() const { return stageHeight_; }
    void setStageSize(int stageWidth, int stageHeight);

    RenderQuality quality() const { return quality_; }
    void setQuality(RenderQuality quality);
    // Background colour, 0xRRGGBB; white by default.
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb);

    // --- damage: what changed on screen since a window last drew the stage
    // Display objects report their old and new screen areas as they change; a frame with
    // no damage needs no drawing at all.
    bool hasDamage();
    // The damaged pixels of a target drawn through toTarget (stage → target pixels), within
    // targetArea, and clears the damage; nullopt when nothing there needs drawing.
    std::optional<PixelRect> takeDamage(const Matrix& toTarget, const PixelRect& targetArea);
    // Everything needs drawing (the stage's colour, size or placement changed).
    void damageAll();
    // The area (in the object's local space) of an object on this stage needs drawing.
    void damageArea(const DisplayObject& object, const Rect& localArea);

    // Stage space → window pixels for a window of that size: the design size is stretched
    // over the whole window, its aspect ratio not kept; and back (for input from the window).
    Matrix windowTransform(int windowWidth, int windowHeight) const;
    Point windowToStage(Point window, int windowWidth, int windowHeight) const;

    // The frame rate of the event loop (24 is set when the loop has none).
    double frameRate() const;
    void setFrameRate(double framesPerSecond);
    // Asks for one "render" notification after the next "enterFrame".
    void invalidate();

    // The object receiving key and text input, or null (then the stage receives it).
    // Sends "focusOut"/"focusIn"; an object off this stage clears the focus.
    InputTarget* focus() const { return focus_; }
    void setFocus(InputTarget* object);

    InputDispatcher& input() { return *input_; }
    const InputDispatcher& input() const { return *input_; }

    static const MemberTable& classMembers();

protected:
    const MemberTable& members() const override { return classMembers(); }

private:
    friend class DisplayObject;
    friend class DisplayContainer;

    // The object's screen area as it is now, added to the damage.
    void addDamage(const DisplayObject& object);
    // stageArea in stage units, grown by devicePad target pixels when the damage is taken.
    void addDamage(const Rect& stageArea, double devicePad);
    void resolvePendingDamage();

    void onFrame();
    bool needsFrames() const;
    void subtreeLeaving(const DisplayObject& root);  // focus inside it is cleared

    int stageWidth_, stageHeight_;
    RenderQuality quality_ = RenderQuality::High;
    std::uint32_t color_ = 0xFFFFFF;
    bool invalidated_ = false;
    InputTarget* focus_ = nullptr;
    std::unique_ptr<InputDispatcher> input_;
    ListenerId frameListener_ = 0;
    std::unordered_set<DisplayObject*> pendingDamage_;  // new areas taken when the damage is
    std::optional<Rect> damage_;
    double damagePad_ = 0;
    bool damagedAll_ = true;  // nothing has been drawn yet
};

}  // namespace platform
