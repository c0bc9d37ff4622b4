#include "platform/host/SdlWindow.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/host/Application.h"
#include "platform/host/SdlClipboard.h"
#include "platform/host/SdlKeyMap.h"

// Last: it brings the X11 headers and their macros.
#include <SDL_syswm.h>

namespace platform {
namespace {

// Ticks pumped after key input, for an input method's answers (about half a second).
constexpr int kSettlingFrames = 12;

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// One reference on SDL's video subsystem (SDL counts them), given back on destruction.
class VideoSubsystem {
public:
    VideoSubsystem() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw Error(std::string("SDL video: ") + SDL_GetError());
    }
    ~VideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

template <class T>
SdlPtr<T> checked(T* created, const char* what) {
    if (!created) throw Error(std::string(what) + ": " + SDL_GetError());
    return SdlPtr<T>(created);
}

// The design size, shrunk with its proportions kept when the screen cannot hold it.
struct WindowPlace {
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int width = 0;
    int height = 0;
};

// The stage's size, or the size asked for, shrunk to fit the screen (or its column of the
// screen), keeping the stage's proportions.
WindowPlace initialPlace(const Stage& stage, const WindowRequest& request) {
    WindowPlace place;
    place.width = request.width > 0 ? request.width : stage.stageWidth();
    place.height = request.height > 0 ? request.height : stage.stageHeight();
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return place;
    const int columns = std::max(1, request.columns);
    if (columns == 1 && (request.width > 0 || request.height > 0)) return place;
    const double columnWidth = double(usable.w) / columns;
    const double fit = std::min({1.0, 0.95 * columnWidth / place.width, 0.95 * usable.h / place.height});
    place.width = std::max(1, static_cast<int>(place.width * fit));
    place.height = std::max(1, static_cast<int>(place.height * fit));
    if (columns > 1) {
        const int column = std::clamp(request.column, 0, columns - 1);
        place.x = usable.x + static_cast<int>(column * columnWidth + (columnWidth - place.width) / 2);
        place.y = usable.y + (usable.h - place.height) / 2;
    }
    return place;
}

}  // namespace

struct SdlWindow::Impl {
    Impl(Stage& stage, const WindowRequest& request);
    ~Impl();

    void handle(const SDL_Event& event);
    // Draws what changed (everything after a resize) and shows it; nothing when nothing
    // did. True when it drew.
    bool present();
    // Shows the last frame again (the system lost the window's contents).
    void show();
    // Waits on the display connection instead of polling, where SDL tells us what it is.
    void watchDisplayConnection();

    Point stagePoint(double windowX, double windowY) const;
    void windowEvent(const SDL_WindowEvent& event);
    void pointerButton(const SDL_MouseButtonEvent& event);
    void finger(const SDL_TouchFingerEvent& event);
    void key(const SDL_KeyboardEvent& event);
    void updateCursor();
    bool shown() const { return (SDL_GetWindowFlags(window.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0; }
    bool needsFrames();
    void settleInput();
    bool ours(Uint32 eventWindow) const { return eventWindow == 0 || eventWindow == windowId; }
    PixelBuffer& frameOfSize(int width, int height);

    // SDL has one event queue for the process: whichever window pumps routes every event
    // to the window it belongs to.
    static std::vector<Impl*>& liveWindows();
    static void pumpAll();

    Stage& stage;
    VideoSubsystem video;
    SdlPtr<SDL_Window> window;
    SdlPtr<SDL_Renderer> renderer;
    SdlPtr<SDL_Texture> texture;
    std::unique_ptr<PixelBuffer> frame;
    SdlPtr<SDL_Cursor> arrowCursor, handCursor;
    bool handShown = false;
    Uint32 windowId = 0;
    std::map<SDL_FingerID, int> fingers;  // SDL's finger ids → small touch point ids
    int nextFingerId = 1;
    Renderer stageRenderer;
    Matrix shownTransform;  // stage → window pixels of the frame shown
    int framesPresented = 0;
    ListenerId frameListener = 0;
    int settlingFrames = 0;  // ticks still to pump after key input
    TimerId pollTimer = 0;
    WatchId connectionWatch = 0;
    std::shared_ptr<Clipboard> clipboard = std::make_shared<SdlClipboard>();
    std::shared_ptr<Clipboard> previousClipboard;
};

std::vector<SdlWindow::Impl*>& SdlWindow::Impl::liveWindows() {
    static std::vector<Impl*> windows;
    return windows;
}

void SdlWindow::Impl::pumpAll() {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        // Copied: a handler may close a window and so change the list.
        const std::vector<Impl*> windows = liveWindows();
        for (Impl* w : windows) {
            if (std::find(liveWindows().begin(), liveWindows().end(), w) != liveWindows().end()) w->handle(event);
        }
    }
}

SdlWindow::Impl::Impl(Stage& stage, const WindowRequest& request) : stage(stage) {
    const WindowPlace place = initialPlace(stage, request);
    window = checked(SDL_CreateWindow(request.title.c_str(), place.x, place.y, place.width, place.height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI),
                     "SDL window");
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window.get(), &x, &y);
    SDL_GetWindowSize(window.get(), &width, &height);
    trace("[SdlWindow] " + request.title + ": " + std::to_string(width) + " x " + std::to_string(height) + " at " +
          std::to_string(x) + ", " + std::to_string(y));
    // No vsync: presenting must never block the one event thread.
    renderer = checked(SDL_CreateRenderer(window.get(), -1, 0), "SDL renderer");
    windowId = SDL_GetWindowID(window.get());
    arrowCursor.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    handCursor.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
    SDL_StartTextInput();
    Application::applyKeepAwake();
    previousClipboard = Clipboard::install(clipboard);
    liveWindows().push_back(this);

    EventLoop& loop = EventLoop::get();
    auto onFrame = [this] {
        // Also on ticks: SDL gathers some events (input methods) from elsewhere than the
        // display connection.
        pumpAll();
        // Events read while presenting wait in SDL's queue, not on the connection.
        if (present()) pumpAll();
        if (settlingFrames > 0) --settlingFrames;
    };
    frameListener = loop.addFrameListener(onFrame, [this] { return needsFrames(); });
    watchDisplayConnection();
    if (connectionWatch == 0) pollTimer = loop.startTimer(kPollIntervalMs, 0, [] { pumpAll(); });
}

// A frame to draw, or key input whose input-method answers arrive off the display
// connection and are only gathered on ticks.
bool SdlWindow::Impl::needsFrames() { return settlingFrames > 0 || (shown() && stage.hasDamage()); }

void SdlWindow::Impl::settleInput() {
    settlingFrames = kSettlingFrames;
    EventLoop::get().wakeFrames();
}

void SdlWindow::Impl::watchDisplayConnection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window.get(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    const int fd = ConnectionNumber(info.info.x11.display);
    if (fd < 0) return;
    connectionWatch = EventLoop::get().watchFd(fd, EventLoop::Readable, [](int) { pumpAll(); });
}

SdlWindow::Impl::~Impl() {
    EventLoop& loop = EventLoop::get();
    loop.removeFrameListener(frameListener);
    loop.cancel(pollTimer);
    if (connectionWatch != 0) loop.unwatchFd(connectionWatch);
    // Puts the previous clipboard back, unless a later window installed its own meanwhile.
    if (auto replaced = Clipboard::install(previousClipboard); replaced != clipboard) Clipboard::install(replaced);
    auto& windows = liveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

Point SdlWindow::Impl::stagePoint(double windowX, double windowY) const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window.get(), &width, &height);
    if (width <= 0 || height <= 0) return {windowX, windowY};
    return stage.windowToStage({windowX, windowY}, width, height);
}

void SdlWindow::Impl::handle(const SDL_Event& event) {
    InputDispatcher& input = stage.input();
    switch (event.type) {
        case SDL_QUIT:
            EventLoop::get().quit(0);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == windowId) windowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
            if (!ours(event.motion.windowID)) break;
            {
                const Point p = stagePoint(event.motion.x, event.motion.y);
                input.pointerMove(p.x, p.y);
            }
            updateCursor();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ours(event.button.windowID)) pointerButton(event.button);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (ours(event.tfinger.windowID)) finger(event.tfinger);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (ours(event.key.windowID)) key(event.key);
            settleInput();
            break;
        case SDL_TEXTINPUT:
            if (ours(event.text.windowID)) input.textInput(event.text.text);
            settleInput();
            break;
        default:
            break;
    }
}

void SdlWindow::Impl::windowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            EventLoop::get().quit(0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            present();  // at once, so a resize does not show a stretched old frame
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            show();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            EventLoop::get().wakeFrames();  // what changed while it was hidden
            break;
        default:
            break;
    }
}

// Only the primary button presses; the others have no meaning on the stage.
void SdlWindow::Impl::pointerButton(const SDL_MouseButtonEvent& event) {
    if (event.button != SDL_BUTTON_LEFT) return;
    const Point p = stagePoint(event.x, event.y);
    if (event.type == SDL_MOUSEBUTTONDOWN) stage.input().pointerDown(p.x, p.y);
    else stage.input().pointerUp(p.x, p.y);
    updateCursor();
}

void SdlWindow::Impl::finger(const SDL_TouchFingerEvent& event) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window.get(), &width, &height);
    const Point p = stagePoint(event.x * width, event.y * height);
    InputDispatcher& input = stage.input();
    if (event.type == SDL_FINGERDOWN) {
        const int id = nextFingerId++;
        fingers[event.fingerId] = id;
        input.touchBegin(id, p.x, p.y);
        return;
    }
    const auto it = fingers.find(event.fingerId);
    if (it == fingers.end()) return;  // went down before the window saw it
    if (event.type == SDL_FINGERMOTION) {
        input.touchMove(it->second, p.x, p.y);
        return;
    }
    const int id = it->second;
    fingers.erase(it);
    input.touchEnd(id, p.x, p.y);
}

void SdlWindow::Impl::key(const SDL_KeyboardEvent& event) {
    const SDL_Keycode sym = event.keysym.sym;
    const std::uint32_t keyCode = SdlKeyMap::keyCode(sym);
    const std::uint32_t charCode = SdlKeyMap::charCode(sym, event.keysym.mod);
    const unsigned modifiers = SdlKeyMap::modifiers(event.keysym.mod);
    if (keyCode == 0 && charCode == 0) return;
    if (event.type == SDL_KEYDOWN) stage.input().keyDown(keyCode, charCode, modifiers);
    else stage.input().keyUp(keyCode, charCode, modifiers);
}

void SdlWindow::Impl::updateCursor() {
    const bool hand = stage.input().handCursor();
    if (hand == handShown) return;
    handShown = hand;
    SDL_Cursor* cursor = hand ? handCursor.get() : arrowCursor.get();
    if (cursor) SDL_SetCursor(cursor);
}

PixelBuffer& SdlWindow::Impl::frameOfSize(int width, int height) {
    if (!frame || frame->width() != width || frame->height() != height) {
        texture.reset();
        frame = std::make_unique<PixelBuffer>(width, height, false, 0xFF000000);
        // cairo's ARGB32 is SDL's ARGB8888: one native-endian 32-bit word per pixel.
        texture = checked(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, width, height),
                          "SDL texture");
    }
    return *frame;
}

bool SdlWindow::Impl::present() {
    if (!shown()) return false;
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer.get(), &width, &height) != 0 || width <= 0 || height <= 0) return false;
    const bool resized = !frame || frame->width() != width || frame->height() != height;
    PixelBuffer& target = frameOfSize(width, height);
    const Matrix toWindow = stage.windowTransform(width, height);
    if (resized || toWindow != shownTransform) stage.damageAll();
    shownTransform = toWindow;
    const std::optional<PixelRect> area = stage.takeDamage(toWindow, {0, 0, width, height});
    if (!area) return false;
    stageRenderer.renderStage(stage, target, toWindow, *area);
    cairo_surface_t* surface = target.surface();
    cairo_surface_flush(surface);
    // Only the pixels drawn go up to the texture; it keeps the rest.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* first = cairo_image_surface_get_data(surface) + std::ptrdiff_t(area->y) * stride + area->x * 4;
    const SDL_Rect uploaded{area->x, area->y, area->width, area->height};
    SDL_UpdateTexture(texture.get(), &uploaded, first, stride);
    show();
    ++framesPresented;
    return true;
}

void SdlWindow::Impl::show() {
    if (!texture) return;
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer.get());
}

SdlWindow::SdlWindow(Stage& stage, const WindowRequest& request)
    : WindowBackend(stage), impl_(std::make_unique<Impl>(stage, request)) {}

SdlWindow::~SdlWindow() = default;

void SdlWindow::handleEvent(const SDL_Event& event) { impl_->handle(event); }

void SdlWindow::present() { impl_->present(); }

int SdlWindow::framesPresented() const { return impl_->framesPresented; }

SDL_Window* SdlWindow::sdlWindow() const { return impl_->window.get(); }

}  // namespace platform
