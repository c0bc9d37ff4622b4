/*
 * Exercises the SDL window that shows a stage and feeds it input, using SDL's dummy video driver
 * and a manual clock. Tests change the stage or push hand-made SDL events, then advance the clock
 * so that the loop polls and ticks. Results are read back as renderer pixels, as a count of
 * presented frames, or as the events that stage listeners recorded. The window is half the stage's
 * size in each direction, so most expected coordinates are window coordinates doubled.
 */
#include "platform/host/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Clipboard.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/KeyEvent.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TouchEvent.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/ManualClockTest.h"

namespace platform {
namespace {

// What reached the stage, in stage coordinates.
struct Received {
    std::string type;
    double x = 0, y = 0;
    // Stays 0 for mouse events, so expected mouse rows can leave it out.
    int touchId = 0;
    bool operator==(const Received&) const = default;
};

// Lets GoogleTest print mismatching records in readable form instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Received& r) {
    return out << r.type << "(" << r.x << ", " << r.y << ", touch " << r.touchId << ")";
}

// A 1280 × 800 stage in a 640 × 400 window of SDL's dummy video driver, on the manual clock.
class SdlWindowTest : public testing::ManualClockTest {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);  // never a real window, even when run by hand
        ManualClockTest::SetUp();
        // The order matters: the clock is set up first, and the window is built last because it
        // takes a reference to the stage.
        stage_ = std::make_unique<Stage>(1280, 800);
        WindowRequest request;
        request.width = 640;
        request.height = 400;
        window_ = std::make_unique<SdlWindow>(*stage_, request);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own opening events
    }
    void TearDown() override {
        // Reverse of SetUp: the window goes before the stage it refers to, and the clock goes
        // last.
        window_.reset();
        stage_.reset();
        ManualClockTest::TearDown();
    }

    Uint32 windowId() const { return SDL_GetWindowID(window_->sdlWindow()); }

    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
    // number on error, so anything but 1 means the test's input never got in.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    void pushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, and motion and button events lay out their fields differently, so
        // just the member that matches the type may be filled in.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId();
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }

    void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = windowId();
        // Identifies the touch device, while fingerId tells the fingers on it apart.
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }

    void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = what;
        push(e);
    }

    void recordPointer(const char* type) {
        stage_->addEventListener(type, [this](Event& e) {
            // The unchecked cast means this helper may be used only for event types that arrive as
            // PointerEvent objects. Touch events pass through it too, and the dynamic_cast then
            // tells them apart to pick up their id.
            auto& p = static_cast<PointerEvent&>(e);
            auto* touch = dynamic_cast<TouchEvent*>(&e);
            received_.push_back({e.type(), p.stageX(), p.stageY(), touch ? touch->touchPointID() : 0});
        });
    }

    // The pixel the window shows at x, y (0xAARRGGBB).
    std::uint32_t shownPixel(int x, int y) const {
        SDL_Renderer* renderer = SDL_GetRenderer(window_->sdlWindow());
        std::uint32_t pixel = 0;
        SDL_Rect one{x, y, 1, 1};
        // The last argument is the row pitch in bytes: one pixel of four bytes.
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
        return pixel;
    }

    // A 40 × 40 green square at the stage's top left.
    std::shared_ptr<Shape> addGreenSquare() {
        auto square = std::make_shared<Shape>();
        square->graphics().beginFill(0x00FF00);
        square->graphics().drawRect(0, 0, 40, 40);
        stage_->addChild(square);
        return square;
    }

    std::unique_ptr<Stage> stage_;
    std::unique_ptr<SdlWindow> window_;
    std::vector<Received> received_;
};

TEST_F(SdlWindowTest, OpensAtTheRequestedSize) {
    // The dummy driver still provides an SDL window, so this is the windowed path and not the
    // headless one.
    EXPECT_FALSE(window_->headless());
    int width = 0, height = 0;
    SDL_GetWindowSize(window_->sdlWindow(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
    EXPECT_TRUE(SDL_GetWindowFlags(window_->sdlWindow()) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(window_->framesPresented(), 0);
}

TEST_F(SdlWindowTest, FrameTicksPresentTheStageScaledToTheWindow) {
    stage_->setFrameRate(30);
    stage_->setColor(0x336699);
    auto corner = std::make_shared<Shape>();
    corner->graphics().beginFill(0xFF0000);
    // Fills the bottom right quarter of the stage, so its corner at stage (640, 400) falls on
    // window (320, 200). The samples below lie 10 pixels to either side of that edge.
    corner->graphics().drawRect(640, 400, 640, 400);
    stage_->addChild(corner);

    advance(1000);
    EXPECT_EQ(window_->framesPresented(), 1);  // the first frame; nothing changed after it
    EXPECT_EQ(shownPixel(100, 100), 0xFF336699u);
    EXPECT_EQ(shownPixel(330, 210), 0xFFFF0000u);  // stage (660, 420)
    EXPECT_EQ(shownPixel(310, 210), 0xFF336699u);  // stage (620, 420)

    // The stage stretches x and y on their own: at 320 × 400 the stage's middle is at (160, 200).
    SDL_SetWindowSize(window_->sdlWindow(), 320, 400);
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    // 40 ms covers at least one frame of 33.3 ms, in which the picture is drawn again for the new
    // size.
    advance(40);
    // The scale is now 4 across and 2 down. Window (170, 210) is stage (680, 420), inside the red
    // quarter, while (150, 210) is (600, 420), left of it, and (170, 190) is (680, 380), above it.
    EXPECT_EQ(shownPixel(170, 210), 0xFFFF0000u);
    EXPECT_EQ(shownPixel(150, 210), 0xFF336699u);
    EXPECT_EQ(shownPixel(170, 190), 0xFF336699u);
}

// After frames that each drew and uploaded only what changed, the window shows exactly
// what a whole render of the stage at the window's size gives.
TEST_F(SdlWindowTest, PartialFramesAddUpToTheWholePicture) {
    stage_->setFrameRate(30);
    stage_->setColor(0x203040);
    std::vector<std::shared_ptr<Shape>> dots;
    for (int i = 0; i < 6; ++i) {
        auto dot = std::make_shared<Shape>();
        dot->graphics().lineStyle(3, 0xFFFFFF);
        dot->graphics().beginFill(0x30A0F0 + 0x202000 * i);
        dot->graphics().drawCircle(0, 0, 25 + 5 * i);
        dot->setX(100 + 180 * i);
        dot->setY(120 + 90 * i);
        stage_->addChild(dot);
        dots.push_back(dot);
    }
    int frame = 0;
    stage_->addEventListener(DisplayEvent::ENTER_FRAME, [&](Event&) {
        ++frame;
        for (std::size_t i = 0; i < dots.size(); ++i) {
            // Each dot moves on every third tick, staggered by its index, so a frame changes some
            // dots and leaves others alone. The fractional step puts edges between whole pixels,
            // where a partly redrawn antialiased edge would show up.
            if ((frame + static_cast<int>(i)) % 3 == 0) dots[i]->setX(dots[i]->x() + 13.7);
            // The alpha cycles through 0.3 to 0.7 and differs from one tick to the next, so each
            // tick has something to draw. That is why more than 20 frames are expected in the
            // second.
            if (i == 2) dots[i]->setAlpha(0.3 + 0.1 * (frame % 5));
        }
        // Removal must repaint the place the dot leaves. The vector still owns the shape, so
        // moving it on later ticks stays valid but happens off the stage.
        if (frame == 10) stage_->removeChild(*dots[4]);
    });
    advance(1000);
    ASSERT_GT(window_->framesPresented(), 20);

    PixelBuffer whole(640, 400, false, 0xFF000000);
    // Uses the stage's own transform for a 640 × 400 target, so the reference is scaled just as
    // the window is and can be compared pixel by pixel.
    Renderer().renderStage(*stage_, whole, stage_->windowTransform(640, 400));
    std::vector<std::uint32_t> shown(640 * 400);
    SDL_Renderer* renderer = SDL_GetRenderer(window_->sdlWindow());
    // A null rectangle reads the whole target, and the pitch is 640 pixels of 4 bytes.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), 640 * 4), 0);
    int differing = 0;
    for (int y = 0; y < 400; ++y) {
        // Counting the differences gives a single failure with a total, instead of up to 256,000
        // separate ones.
        for (int x = 0; x < 640; ++x) differing += shown[y * 640 + x] != whole.getPixel32(x, y);
    }
    EXPECT_EQ(differing, 0);
}

// Frames draw only when the stage changed, whoever listens to the frame tick.
TEST_F(SdlWindowTest, OnlyFramesWithChangesDraw) {
    stage_->setFrameRate(30);
    auto dot = addGreenSquare();
    int ticks = 0;
    dot->addEventListener(DisplayEvent::ENTER_FRAME, [&](Event&) {
        ++ticks;
        dot->setX(dot->x());  // the same value: no change
    });
    advance(1000);
    ASSERT_EQ(window_->framesPresented(), 1);
    // A second at 30 frames holds about 30 ticks. The bound shows that the ticks kept running for
    // the listener although a single frame was presented.
    EXPECT_GE(ticks, 29);

    // The square now covers stage x 200 to 240, which is window x 100 to 120. Both its new and its
    // old place have to be redrawn, yet this costs one frame.
    dot->setX(200);
    advance(34);
    EXPECT_EQ(window_->framesPresented(), 2);
    EXPECT_EQ(shownPixel(110, 10), 0xFF00FF00u);  // stage (220, 20)
    EXPECT_EQ(shownPixel(10, 10), 0xFFFFFFFFu);   // where it was, redrawn
    advance(1000);
    EXPECT_EQ(window_->framesPresented(), 2);
}

// An idle window needs no frame ticks: a change brings one tick that draws it, key input a
// few more for the input method, and then the ticks stop again.
TEST_F(SdlWindowTest, AWindowWithNothingToDrawNeedsNoFrameTicks) {
    stage_->setFrameRate(20);
    auto dot = addGreenSquare();
    // A frame lasts 50 ms at this rate, so 530 ms stops on purpose between the ticks at 500 and
    // 550.
    advance(530);
    EXPECT_EQ(window_->framesPresented(), 1);
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);

    dot->setX(200);
    // The new tick keeps to the 50 ms grid: it is due at 550, not a full frame after the change at
    // 530.
    EXPECT_EQ(loop().nextFrameDue(), 550);
    advance(20);
    EXPECT_EQ(window_->framesPresented(), 2);
    EXPECT_EQ(shownPixel(110, 10), 0xFF00FF00u);  // stage (220, 20)
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = windowId();
    key.key.keysym.sym = SDLK_a;
    push(key);
    // The key sits in SDL's queue until the window polls, and that poll is what starts the ticks
    // again.
    advance(SdlWindow::kPollIntervalMs);
    EXPECT_NE(loop().nextFrameDue(), std::nullopt);
    advance(1000);
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);
    // The ticks that followed the key changed nothing on the stage, so no further frame was
    // presented.
    EXPECT_EQ(window_->framesPresented(), 2);
}

TEST_F(SdlWindowTest, PointerInputReachesTheStageInStageCoordinates) {
    for (const char* type : {PointerEvent::MOUSE_MOVE, PointerEvent::MOUSE_DOWN, PointerEvent::MOUSE_UP})
        recordPointer(type);
    // Both axes are doubled on the way to the stage: (100, 50) becomes (200, 100), and (300, 390)
    // becomes (600, 780).
    pushMouse(SDL_MOUSEMOTION, 100, 50);
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    pushMouse(SDL_MOUSEBUTTONUP, 300, 390);
    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.windowID = windowId();
    right.button.button = SDL_BUTTON_RIGHT;
    push(right);  // not a press of the stage's pointer

    // Pushed events wait in SDL's queue, and advancing by one poll interval is enough for the
    // window to collect them all in order.
    advance(SdlWindow::kPollIntervalMs);
    EXPECT_EQ(received_, (std::vector<Received>{{"mouseMove", 200, 100}, {"mouseDown", 200, 100}, {"mouseUp", 600, 780}}));

    // After a resize the same window point means another stage point.
    received_.clear();
    SDL_SetWindowSize(window_->sdlWindow(), 320, 200);
    // The window is now a quarter of the stage in each direction, so (100, 50) means (400, 200).
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    advance(SdlWindow::kPollIntervalMs);
    ASSERT_FALSE(received_.empty());
    // Compares the last record alone, which leaves room for other recorded events ahead of the
    // press.
    EXPECT_EQ(received_.back(), (Received{"mouseDown", 400, 200}));
}

TEST_F(SdlWindowTest, FingersBecomeTouchPointsInStageCoordinates) {
    for (const char* type : {TouchEvent::TOUCH_BEGIN, TouchEvent::TOUCH_MOVE, TouchEvent::TOUCH_END}) recordPointer(type);
    // The fractions are multiplied by the stage size: 0.25 of 1280 is 320 and 0.5 of 800 is 400.
    pushFinger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 42, 0.5f, 0.25f);
    pushFinger(SDL_FINGERMOTION, 9001, 0.75f, 0.5f);
    pushFinger(SDL_FINGERUP, 9001, 0.75f, 0.75f);
    pushFinger(SDL_FINGERUP, 42, 0.5f, 0.25f);
    pushFinger(SDL_FINGERUP, 7, 0.1f, 0.1f);  // never went down in this window
    advance(SdlWindow::kPollIntervalMs);

    // Six finger events went in and five come out, because the release of finger 7 has no matching
    // press.
    ASSERT_EQ(received_.size(), 5u);
    // The ids handed out are not fixed by the test. It asks that they differ and that each finger
    // keeps its own from begin to end.
    const int first = received_[0].touchId, second = received_[1].touchId;
    EXPECT_NE(first, second);
    const std::vector<Received> expected = {{"touchBegin", 320, 400, first},
                                            {"touchBegin", 640, 200, second},
                                            {"touchMove", 960, 400, first},
                                            {"touchEnd", 960, 600, first},
                                            {"touchEnd", 640, 200, second}};
    EXPECT_EQ(received_, expected);
}

TEST_F(SdlWindowTest, KeysAndTextReachTheStage) {
    struct Key {
        std::string type;
        std::uint32_t keyCode, charCode;
        bool shift;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    std::vector<std::string> texts;
    for (const char* type : {KeyEvent::KEY_DOWN, KeyEvent::KEY_UP}) {
        stage_->addEventListener(type, [&keys](Event& e) {
            auto& k = static_cast<KeyEvent&>(e);
            keys.push_back({e.type(), k.keyCode(), k.charCode(), k.shiftKey()});
        });
    }
    stage_->addEventListener(TextEvent::TEXT_INPUT,
                             [&texts](Event& e) { texts.push_back(static_cast<TextEvent&>(e).text()); });

    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = windowId();
        // SDL names the key by its lowercase letter, whereas the stage expects key code 65 and,
        // with shift held, the character 'A'.
        e.key.keysym.sym = SDLK_a;
        e.key.keysym.mod = KMOD_LSHIFT;
        push(e);
    }
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId();
    // SDL passes typed text as UTF-8 in a fixed array within the event. These characters take 1, 2
    // and 3 bytes plus the terminator, which fits. They must arrive as one text event, not one per
    // character.
    std::strcpy(text.text.text, "Aé中");
    push(text);
    advance(SdlWindow::kPollIntervalMs);

    EXPECT_EQ(keys, (std::vector<Key>{{"keyDown", 65, 'A', true}, {"keyUp", 65, 'A', true}}));
    EXPECT_EQ(texts, std::vector<std::string>{"Aé中"});
}

TEST_F(SdlWindowTest, ClosingTheWindowQuitsTheLoopWithCodeZero) {
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // Queuing the close request has no effect by itself. The loop is asked to quit once the window
    // has polled.
    EXPECT_FALSE(loop().quitRequested());
    advance(SdlWindow::kPollIntervalMs);
    EXPECT_TRUE(loop().quitRequested());
    EXPECT_EQ(loop().exitCode(), 0);
}

TEST_F(SdlWindowTest, TheSystemsQuitRequestQuitsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    advance(SdlWindow::kPollIntervalMs);
    EXPECT_TRUE(loop().quitRequested());
    EXPECT_EQ(loop().exitCode(), 0);
}

TEST_F(SdlWindowTest, EventsOfAnotherWindowAreNotOurs) {
    recordPointer(PointerEvent::MOUSE_DOWN);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // Any id other than this window's will do. The press is otherwise an ordinary left click, so
    // the id is the sole reason to ignore it.
    e.button.windowID = windowId() + 100;
    e.button.button = SDL_BUTTON_LEFT;
    push(e);
    advance(SdlWindow::kPollIntervalMs);
    EXPECT_TRUE(received_.empty());
}

TEST_F(SdlWindowTest, TextFieldsUseTheSystemClipboardWhileTheWindowIsOpen) {
    Clipboard::current().setText("复制 copy");
    // SDL allocates the returned text and expects it to be released with SDL_free, hence the
    // custom deleter.
    std::unique_ptr<char, decltype(&SDL_free)> system(SDL_GetClipboardText(), &SDL_free);
    EXPECT_STREQ(system.get(), "复制 copy");
    SDL_SetClipboardText("from another program");
    EXPECT_EQ(Clipboard::current().text(), "from another program");

    // Closing the window early ends the link to the system clipboard, after which setting and
    // reading text must still work. The later reset in TearDown then finds an empty pointer and
    // does nothing.
    window_.reset();
    Clipboard::current().setText("kept in memory");
    EXPECT_EQ(Clipboard::current().text(), "kept in memory");
}

TEST_F(SdlWindowTest, ScreenshotsKeepTheDesignSize) {
    auto shot = window_->screenshot();
    ASSERT_TRUE(shot);
    // The image has the stage's 1280 × 800, not the 640 × 400 of the window that shows it.
    EXPECT_EQ(shot->width(), 1280);
    EXPECT_EQ(shot->height(), 800);
}

}  // namespace
}  // namespace platform
