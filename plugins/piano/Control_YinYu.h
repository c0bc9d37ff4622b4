#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/NotificationSource.h"
#include "platform/core/Value.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/StageDrag.h"

namespace platform {
class Bitmap;
class DisplayObject;
class PixelBuffer;
class Shape;
class TextField;
}  // namespace platform

namespace plugins::piano {

class KeyBoardSim;
class PictureButton;
struct UserData;

// The piano's control panel: a miniature of the whole keyboard with a range window that
// chooses the octaves the playable strip `key1` shows (dragged, snapped to an octave's C,
// widened and narrowed by one octave), and the sustain toggle. It announces "change" at
// every frame and after every snap, and "userdata" with a record for every key event of
// the strip and every settings change.
class Control_YinYu : public platform::DrawingContainer {
public:
    static constexpr const char* CHANGE = "change";

    Control_YinYu();
    ~Control_YinYu() override;

    void yanyin_open();
    void yanyin_close();
    void widen();
    void narrow();
    // Ends a drag (afterDrag) or a button's change: snaps the window, rebuilds the strip,
    // announces "change" and the settings.
    void mouseUpHandler(bool afterDrag = false);
    // Snaps the window and rebuilds the strip for received settings, announcing nothing.
    void rectshow();
    // The per-frame redraw of the window.
    void rect_listen();
    // [octaves shown, sustain flag, a key name never set (null), the window].
    platform::ValueList group() const;
    double octaves() const;

    // The picture drawn at 0.15 scale into a buffer of that size plus the margins.
    static std::shared_ptr<platform::PixelBuffer> photography(const platform::DisplayObject& picture,
                                                              std::uint32_t fill = 0xF8D9AA, int margin = 0,
                                                              bool transparent = true);

    std::shared_ptr<KeyBoardSim> key1;
    std::shared_ptr<platform::DrawingContainer> rect;
    double rect_width = 132;
    double yanyin_radio = 0;
    std::shared_ptr<PictureButton> Yan_yin;
    std::shared_ptr<PictureButton> Yinyu_Add;

    // The window's press and a move while it is dragged (what the pointer handlers call).
    // The moves and the release of a drag are heard on the whole stage, so that a drag
    // that leaves the window still moves it and ends where the button is released.
    void startWindowDrag();
    void moveWindow();
    bool dragging() const { return dragging_; }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    void buildButtons();
    void buildMiniature();
    void buildStrip();
    void announceSettings();
    void announceUserData(const UserData& record);
    // Snap, rebuild and put the strip back (steps shared by a release and an apply).
    void snapAndRebuild(bool keepZero);
    platform::NotificationSource::Listener calling(void (Control_YinYu::*method)());

    std::shared_ptr<PictureButton> yinyuSub_;
    std::shared_ptr<PictureButton> yanyin2_;
    std::shared_ptr<platform::TextField> caption_;
    std::shared_ptr<platform::Bitmap> bmp_;
    std::shared_ptr<platform::Shape> color_;
    bool dragging_ = false;
    // The window rectangle's width as last drawn (< 0: not drawn yet).
    double drawnRectWidth_ = -1;
    // Declared last: it stops listening before the window goes.
    platform::StageDrag windowDrag_;
};

}  // namespace plugins::piano
