/*
 * Draws a push button from one skin picture cut into side-by-side state frames, and turns mouse or
 * touch events into frame changes, sounds, tips, callbacks and scripts. init() looks the skin up
 * and onSkin() takes it from there: makeResource() cuts it, setup() stores the frames, draw()
 * stacks body, label and icon, and a size asked for earlier is applied again. Pointer events enter
 * at onPointer() and go on to handle(), which keeps the current state in state_ through
 * showFrame(). The handlers exist only once draw() has run changeMode(), which also fills names_,
 * the event names the listener methods compare against.
 */
#include "toolkit/bitmapui/HxButton.h"

#include <algorithm>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/TouchEvent.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/ElementSteps.h"
#include "toolkit/bitmapui/HoverTip.h"
#include "toolkit/bitmapui/HxBitmap.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/SkinLookup.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/manager/LanguageManager.h"
#include "toolkit/manager/SoundManager.h"
#include "toolkit/util/UiData.h"

namespace halvern::bitmapui {

using platform::PixelBuffer;
using platform::PointerEvent;
using platform::Rect;
using platform::TouchEvent;
using platform::Value;

namespace {

// Goes through a 64-bit integer because converting a negative double straight to an unsigned type
// is undefined; this way -1 becomes 4294967295. The layout attributes use notNegative() instead,
// where -1 becomes 0.
std::uint32_t u32(const Value& v) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(v.toNumber())); }

// A cut or frame count read as a signed number: below 0 is 0.
std::uint32_t notNegative(const Value& v) { return static_cast<std::uint32_t>(std::max(0.0, v.toNumber())); }

// The text "null" counts as no sound, just like an empty path.
void playSound(const std::string& path) {
    if (!path.empty() && path != "null") manager::SoundManager::me().playOnce(path);
}

}  // namespace

// Without a resource no pointer handlers are installed here: they come with the first draw(),
// which setup() runs as soon as there are frames. Until then names_ is empty and
// addEventListener() passes every listener to the base class.
HxButton::HxButton(std::optional<ResourceList> resource, Slot callback, std::uint32_t mode)
    : onClick_(std::move(callback)), body_(std::make_shared<platform::Bitmap>()), workMode_(mode) {
    body_->setName("_body");
    HxComponent::addChild(body_);
    setMouseChildren(false);
    if (resource) setup(std::move(*resource));
}

HxButton::~HxButton() = default;

// --- frames

HxButton::ResourceList HxButton::makeResource(const PixelBuffer& b, std::uint32_t type) {
    ResourceList frames;
    if (type == 0) return frames;
    // Every frame is at least one column wide: a skin cannot hold more frames than columns,
    // however many a layout asks for.
    const std::uint32_t count = std::min<std::uint32_t>(type, static_cast<std::uint32_t>(b.width()));
    // Whole-number division: a skin 100 wide with type 3 gives frames of 33 columns starting at 0,
    // 33 and 66, and the last column is left out.
    const int w = b.width() / static_cast<int>(count), h = b.height();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto frame = std::make_shared<PixelBuffer>(std::max(w, 1), std::max(h, 1), true, 0);
        frame->copyPixels(b, Rect{double(w) * i, 0, double(w), double(h)}, {0, 0});
        frames.push_back(std::move(frame));
    }
    return frames;
}

void HxButton::init(const std::string& res, const std::string& nameString, std::function<void(HxButton&)> drawed) {
    // Stored before the lookup, so that it is in place even if the skin arrives while find() is
    // still running. A second init() replaces a callback that has not run yet.
    drawed_ = std::move(drawed);
    SkinLookup::find(*this, res, nameString, {}, [](HxComponent& c, const SkinLookup::Skin& skin) {
        auto& button = static_cast<HxButton&>(c);
        // The cuts have to be known before onSkin(), because the setSize() in there stretches only
        // an axis whose cut is above 0. A skin without an atlas entry keeps the cuts already set,
        // such as those from the layout.
        if (const auto& entry = skin.atlasEntry) {
            button.cutX_ = static_cast<std::uint32_t>(std::max(0, entry->data[0]));
            button.cutY_ = static_cast<std::uint32_t>(std::max(0, entry->data[1]));
        }
        button.onSkin(skin.pixels);
    });
}

void HxButton::onSkin(const std::shared_ptr<PixelBuffer>& image) {
    // With no usable picture everything stays as it was: no "complete" is sent and drawed_ goes on
    // waiting.
    if (!image || image->released()) return;
    // Kept uncut so that setType() can divide it again into another number of frames.
    if (!bitmapData_) bitmapData_ = image;
    // setup() puts width_ and height_ back to the size of the fresh frames, which is why a
    // requested size must be applied again further down.
    setup(makeResource(*image, type_));
    draw();
    dispatch("complete");
    // No size asked for yet: the frames' size stands. Taking the drawn size instead would
    // count a label or icon that overhangs the body, and a later one-axis resize would
    // then no longer be recognised as a stretch.
    if (requestedW_ != 0 || requestedH_ != 0) setSize(requestedW_, requestedH_);
    // Moved out and cleared before the call, so it runs once per init(), and a callback that
    // itself calls init() with a new callback does not have that one wiped afterwards.
    if (auto drawed = std::move(drawed_)) {
        drawed_ = nullptr;
        drawed(*this);
    }
}

void HxButton::setup(ResourceList resource) {
    // Must come first: resource_ is dereferenced on the next line.
    HxComponent::setup(std::move(resource));
    const auto& frames = *resource_;
    if (!frames.empty()) {
        width_ = frames[0]->width();
        // Takes the height of the second frame, or of the first when there is only one.
        height_ = frames[std::min<std::size_t>(1, frames.size() - 1)]->height();
        draw();
    }
    flyIcon();
}

void HxButton::setType(std::uint32_t type) {
    // Before the picture has arrived the type is only stored, and onSkin() cuts with it later.
    // Afterwards a change goes through the whole arrival path again, including another "complete"
    // event. A type of 0 is ignored.
    if (type == 0 || type == type_) return;
    type_ = type;
    if (bitmapData_) onSkin(bitmapData_);
}

// Each axis with a cut stretches to its new length, also both at once; an axis without
// one takes the size as the logical size only.
void HxButton::setSize(std::uint32_t w, std::uint32_t h) {
    // Remembered even while there are no frames, so that onSkin() can apply the size once the skin
    // is there.
    requestedW_ = w;
    requestedH_ = h;
    if (!resource_ || resource_->empty()) return;
    const bool stretchX = w != 0 && w != width_ && cutX_ > 0;
    const bool stretchY = h != 0 && h != height_ && cutY_ > 0;
    if (stretchX) {
        // resetResAdv() reads mode_ to choose the axis, so it is set before each call. When both
        // axes stretch, the vertical pass works on the frames already widened here.
        mode_ = XLOOP;
        resetResAdv(w);
    }
    if (stretchY) {
        mode_ = YLOOP;
        resetResAdv(h);
    }
    // An axis with a cut is handed to the base class with its current width_ or height_, not the
    // value asked for, because resetResAdv() may have refused a size too small for the cut.
    // Example: 100x40 with cutX_ 10 and cutY_ 0, asked for 200x60, gets frames 200 wide and a
    // logical height of 60.
    if (!stretchX && !stretchY) HxComponent::setSize(w, h);
    else if ((!stretchX && w != width_) || (!stretchY && h != height_))
        HxComponent::setSize(stretchX ? static_cast<std::uint32_t>(width_) : w,
                             stretchY ? static_cast<std::uint32_t>(height_) : h);
    if (icon_) flyIcon();
}

// The start piece keeps its place, the column (row) at the cut is repeated to make up the
// new length, and the end piece (which begins with that column) follows. Shrinking drops
// pixels just after the cut instead, so both borders stay whole.
std::shared_ptr<PixelBuffer> HxButton::stretched(const PixelBuffer& frame, std::uint32_t mode, std::uint32_t cut,
                                                 std::uint32_t size) {
    const bool x = mode == XLOOP;
    const int length = x ? frame.width() : frame.height();
    const int thickness = x ? frame.height() : frame.width();
    const int c = static_cast<int>(cut), n = static_cast<int>(size);
    auto out = x ? std::make_shared<PixelBuffer>(n, thickness, true, 0) : std::make_shared<PixelBuffer>(thickness, n, true, 0);
    const auto piece = [&](int from, int count) {
        return x ? Rect{double(from), 0, double(count), double(thickness)} : Rect{0, double(from), double(thickness), double(count)};
    };
    const auto at = [&](int pos) { return x ? platform::Point{double(pos), 0} : platform::Point{0, double(pos)}; };
    out->copyPixels(frame, piece(0, c), at(0));
    // Growing a length of 30 with cut 10 to 50: columns 0 to 9 stay, column 10 is repeated 20
    // times at 10 to 29, and the end piece of 20 columns follows at 30.
    const int repeats = std::max(0, n - length);
    for (int i = 0; i < repeats; ++i) out->copyPixels(frame, piece(c, 1), at(c + i));
    // Shrinking the same 30 to 21: nothing is repeated, 9 columns after the cut are skipped, and
    // the end piece is columns 19 to 29, placed at 10.
    const int skipped = std::max(0, length - n);
    out->copyPixels(frame, piece(c + skipped, length - c - skipped), at(c + repeats));
    return out;
}

void HxButton::resetResAdv(std::uint32_t size) {
    if (!resource_ || resource_->empty() || size == 0 || (cutX_ == 0 && cutY_ == 0)) return;
    const std::uint32_t cut = mode_ == XLOOP ? cutX_ : cutY_;
    // Room is needed for a border of the cut's length on both sides and one pixel between them: a
    // cut of 10 allows 21 and more. A smaller size leaves the frames and the logical size
    // untouched.
    if (size < 2 * cut + 1) {
        if (mode_ == YLOOP) platform::trace("[HxButton] button尺寸纵向无法再缩小");
        return;
    }
    auto& frames = *resource_;
    for (std::size_t i = 0; i < frames.size() && i < type_; ++i) {
        const int length = mode_ == XLOOP ? frames[i]->width() : frames[i]->height();
        if (length == static_cast<int>(size)) continue;
        auto next = stretched(*frames[i], mode_, cut, size);
        frames[i]->release();
        frames[i] = std::move(next);
    }
    // The body may still hold a frame released in the loop above. Forgetting the shown index makes
    // showFrame() hand it the new pixels.
    shownFrame_ = -1;
    showFrame(DEFAULT);
    if (mode_ == XLOOP) HxComponent::setSize(size, static_cast<std::uint32_t>(height_));
    else HxComponent::setSize(static_cast<std::uint32_t>(width_), size);
}

void HxButton::showFrame(int index) {
    // Without frames not even the state changes, so a press at that time leaves no CLICK in state_
    // for handle() to find.
    if (!resource_ || resource_->empty()) return;
    // The state holds also where the skin has no frame for it (a skin of one or two frames).
    state_ = index;
    if (index < 0 || static_cast<std::size_t>(index) >= resource_->size()) return;
    // Comparing the index alone is not enough: after a new setup() the same index stands for
    // another buffer, which still has to reach the body.
    if (shownFrame_ == index && body_->bitmapData() == (*resource_)[index]) return;
    body_->setBitmapData((*resource_)[index]);
    shownFrame_ = index;
}

void HxButton::draw() {
    // Any redraw puts the state back to DEFAULT or UNABLE, so a press in progress is forgotten.
    // The addChild() calls that follow set the stacking order: the body is raised first, then the
    // label or its cached image, and flyIcon() puts the icon on top.
    showFrame(enabled() ? DEFAULT : UNABLE);
    HxComponent::addChild(body_);  // to the top
    // Installs the handlers on the first draw and again after unsetup(); on other redraws the mode
    // is the same and the call returns at once.
    changeMode(workMode_);
    autoLableSize();
    if (lable_) HxComponent::addChild(lable_);
    else if (lableCache_) HxComponent::addChild(lableCache_);
    flyIcon();
    HxComponent::draw();
}

// --- state and input

bool HxButton::enabled() const { return mouseEnabled(); }

void HxButton::setEnabled(bool on) {
    setMouseEnabled(on);
    if (resource_) showFrame(on ? DEFAULT : UNABLE);
    // A disabled button shows its label in the selected colour, an enabled one in the unselected
    // colour.
    setLableColor(!on);
}

void HxButton::changeMode(std::uint32_t mode) {
    if (names_) {
        // Only mouse or not mouse matters: every value other than MOUSE_MODE means touch, so
        // switching between two such values keeps the handlers.
        if ((mode == MOUSE_MODE) == (workMode_ == MOUSE_MODE)) return;
        removeHandlers();
    }
    workMode_ = mode;
    if (mode == MOUSE_MODE)
        names_ = Names{PointerEvent::MOUSE_DOWN, PointerEvent::MOUSE_UP, PointerEvent::MOUSE_OVER, PointerEvent::MOUSE_OUT,
                       PointerEvent::CLICK};
    else
        names_ = Names{TouchEvent::TOUCH_BEGIN, TouchEvent::TOUCH_END, TouchEvent::TOUCH_OVER, TouchEvent::TOUCH_OUT,
                       TouchEvent::TOUCH_END};
    const auto install = [this](const std::string& name) {
        // Calls the DisplayObject version on purpose: names_ is already filled, so the button's
        // own addEventListener() would put this handler into a callback slot instead of
        // registering it.
        handlers_.push_back(DisplayObject::addEventListener(name, [this](platform::Event& e) { onPointer(e); }));
    };
    install(names_->down);
    install(names_->up);
    install(names_->over);
    install(names_->out);
    // In touch mode click and up are both TOUCH_END. Installing that name twice would run
    // onPointer() twice for one release.
    if (names_->click != names_->up) install(names_->click);
}

void HxButton::removeHandlers() {
    for (const auto id : handlers_) removeEventListener(id);
    handlers_.clear();
}

HxButton::Slot* HxButton::slotFor(std::string_view type) {
    if (!names_) return nullptr;
    if (type == names_->click && names_->click != names_->up) return &onClick_;
    if (type == names_->down) return &onDown_;
    // In touch mode a listener for TOUCH_END lands in the click slot, so onUp_ cannot be reached
    // by name there. Event names of the mode not in use match nothing and go to the base class.
    if (type == names_->up) return names_->click == names_->up ? &onClick_ : &onUp_;
    if (type == names_->over) return &onOver_;
    if (type == names_->out) return &onOut_;
    return nullptr;
}

platform::ListenerId HxButton::addEventListener(std::string type, Listener listener, bool useCapture, int priority) {
    // Each of the button's own events has room for one listener: a new one replaces the old, and
    // an empty one clears it. Capture and priority have no effect here, and the returned 0 is not
    // an id to remove the listener with.
    if (Slot* slot = slotFor(type)) {
        *slot = std::move(listener);
        return 0;
    }
    return HxComponent::addEventListener(std::move(type), std::move(listener), useCapture, priority);
}

bool HxButton::hasEventListener(std::string_view type) const {
    // The cast only lets the non-const slotFor() be reused; the slot is read and not changed.
    if (const Slot* slot = const_cast<HxButton*>(this)->slotFor(type)) return static_cast<bool>(*slot);
    return HxComponent::hasEventListener(type);
}

void HxButton::onPointer(platform::Event& e) {
    if (!enabled()) {
        showFrame(UNABLE);
        return;
    }
    if (editorMode_) {
        // In editor mode only the down and up callbacks run, without frames, sounds, tips or
        // script, and the event is left to travel on.
        if (e.type() == names_->down && onDown_) onDown_(e);
        if (e.type() == names_->up && onUp_) onUp_(e);
        return;
    }
    e.stopImmediatePropagation();
    if (names_->click == names_->up && e.type() == names_->up) {
        // A touch's end is the release and then the click.
        if (onUp_) onUp_(e);
        handle(names_->click, e);
        return;
    }
    handle(e.type(), e);
}

void HxButton::handle(const std::string& type, platform::Event& e) {
    const Names& n = *names_;
    const auto call = [&e](const Slot& slot) {
        if (slot) slot(e);
    };
    // Tested first because in touch mode click and up share one name; onPointer() has already run
    // onUp_ for that event.
    if (type == n.click) {
        // A click counts only if the press is still the current state. Press, leave, return and
        // release gives CLICK, DEFAULT, OVER, so the callback and script do not run.
        const bool pressed = state_ == CLICK;
        showLableImage(0);
        setLableColor(true);
        if (pressed) onClicked(e);
        showFrame(DEFAULT);
    } else if (type == n.over) {
        showFrame(OVER);
        showLableImage(1);
        setLableColor(true);
        playSound(soundOver_);
        HoverTip::show(overTip_);
        call(onOver_);
    } else if (type == n.out) {
        showFrame(DEFAULT);
        showLableImage(0);
        setLableColor(false);
        HoverTip::close();
        call(onOut_);
    } else if (type == n.down) {
        showFrame(CLICK);
        showLableImage(2);
        setLableColor(true);
        playSound(soundDown_);
        call(onDown_);
    } else if (type == n.up) {
        call(onUp_);
    }
}

// Tells whether handle() would treat this event as a completed click. It has to be asked before
// the event is handled, since handling it sets the state back to DEFAULT.
bool HxButton::takesClick(const platform::Event& e) const {
    return names_ && e.type() == names_->click && enabled() && !editorMode_ && state_ == CLICK;
}

void HxButton::onClicked(platform::Event& e) {
    // The callback runs before the script, and the script also needs a cmdCaller().
    if (onClick_) onClick_(e);
    if (!script_.empty() && cmdCaller()) runScript(script_);
}

// --- label

std::string HxButton::lable() const { return lable_ ? lable_->text() : std::string(); }

void HxButton::setLable(const std::string& text) {
    // Keeps the text as given, before translation, as the fallback for setLabelID(). An empty text
    // also drops the label id.
    lableText_ = text;
    showLable(text);
    if (text.empty()) labelID_.clear();
}

void HxButton::showLable(const std::string& text) {
    // The label is created with its first text and reads the style settings only then, so later
    // changes to them do not reach an existing label. cacheLable() drops the label, and the next
    // text then creates a new one.
    if (!lable_) {
        const auto& style = HxStyle::settings();
        const auto color = changeColors_ ? (*changeColors_)[1] : style.defaultLableColor;
        lable_ = std::make_shared<HxText>("", static_cast<std::int32_t>(color));
        lable_->setName("_lable");
        lable_->setMouseEnabled(false);
        lable_->setMouseChildren(false);
        lable_->setAlign(HxText::CENTER);
        lable_->setFontSize(style.defaultBtnLableSize);
        lable_->setFontBold(style.defaultBtnLableBold);
        if (style.defaultBtnLableBorder != -1) lable_->setFontBorder(style.defaultBtnLableBorder);
        HxComponent::addChild(lable_);
    }
    // The text itself is tried as a translation key and shown unchanged when there is no
    // translation.
    const std::string translation = manager::LanguageManager::getTranslation(text);
    lable_->setText(translation.empty() ? text : translation);
    autoLableSize();
    if (icon_) flyIcon();
}

// A key without a translation falls back to the text given as the label (a layout's
// lable); only a button without one shows the key itself.
void HxButton::setLabelID(const std::string& id) {
    labelID_ = id;
    if (id.empty()) return;
    const std::string translation = manager::LanguageManager::getTranslation(id);
    // Uses showLable() and not setLable(), so lableText_ keeps the given text for a later id that
    // has no translation.
    showLable(!translation.empty() ? translation : !lableText_.empty() ? lableText_ : id);
}

void HxButton::setLableCoor(platform::Point p) {
    // The position lasts until the next autoLableSize(), which draw() and every new text run and
    // which centres the label again.
    if (!lable_) return;
    lable_->setX(p.x);
    lable_->setY(p.y);
}

void HxButton::setLableBorder(std::int32_t color) {
    if (lable_) lable_->setFontBorder(color);
}

void HxButton::setLableSize(std::uint32_t w, std::uint32_t h) {
    if (!lable_) return;
    lable_->setSize(w, h);
    lable_->flush();
}

void HxButton::setChangeColors(std::uint32_t selectedColor, std::uint32_t unselectedColor) {
    changeColors_ = std::array<std::uint32_t, 2>{selectedColor, unselectedColor};
    // Goes through setEnabled() to colour the label at once, so the button is enabled afterwards
    // even if it was not before.
    setEnabled(true);
}

void HxButton::setLableColor(bool selected) {
    if (changeColors_ && lable_) lable_->setTextColor(static_cast<std::int32_t>((*changeColors_)[selected ? 0 : 1]));
}

void HxButton::autoLableSize() {
    if (!lable_ || !resource_ || resource_->empty()) return;
    // The label is first fitted to its text, because its width decides the position: 40 in a frame
    // of 100 goes to x 30. A label of 120 goes to -10 and overhangs equally on both sides.
    lable_->autoGrow();
    const auto& frame = *(*resource_)[0];
    lable_->setX((frame.width() - static_cast<std::int32_t>(lable_->width())) >> 1);
    lable_->setY((frame.height() - static_cast<std::int32_t>(lable_->height())) >> 1);
}

void HxButton::showLableImage(std::size_t index) {
    // handle() asks for 0 at rest, 1 on hover and 2 when pressed. An index without an image keeps
    // the one being shown.
    if (lableCache_ && index < lableRes_.size()) lableCache_->setBitmapData(lableRes_[index]);
}

void HxButton::cacheLable(const std::vector<std::uint32_t>& colorList, const std::vector<std::uint32_t>& lightColor,
                          double size, double round, bool inner) {
    // Turns the label into ready-made images: first as it looks now, then one per colour, so two
    // colours cover hover and press. Text, size and position must be final before the call,
    // because they are copied here and the label is dropped at the end; after that lable() returns
    // an empty string.
    if (!lable_) return;
    if (colorList.size() > 3) throw platform::Error("Not support so much color.");
    lableRes_.clear();
    if (lableCache_ && lableCache_->parent()) lableCache_->parent()->removeChild(*lableCache_);
    lableCache_ = std::make_shared<platform::Bitmap>();
    lableCache_->setName("lableCache");
    lableCache_->setX(lable_->x());
    lableCache_->setY(lable_->y());
    HxComponent::addChild(lableCache_);
    if (lable_->parent()) lable_->parent()->removeChild(*lable_);
    // At least one pixel each way, so that an empty label still gets a buffer.
    const int w = std::max(1, static_cast<int>(lable_->width())), h = std::max(1, static_cast<int>(lable_->height()));
    const auto render = [&] {
        auto image = std::make_shared<PixelBuffer>(w, h, true, 0);
        image->draw(*lable_);
        lableRes_.push_back(image);
    };
    render();
    lableCache_->setBitmapData(lableRes_[0]);
    for (std::size_t i = 0; i < colorList.size(); ++i) {
        lable_->setTextColor(static_cast<std::int32_t>(colorList[i]));
        // Colours beyond the end of lightColor are drawn without a new light() call.
        if (i < lightColor.size()) lable_->light(lightColor[i], size, round, inner);
        render();
    }
    lable_->setText("");
    lable_->setFilters({});
    lable_.reset();
}

// --- icon

void HxButton::setIcon(const std::string& url, double xpos, double ypos, const std::string& nameString) {
    const bool fresh = !icon_;
    if (fresh) {
        icon_ = std::make_shared<HxBitmap>();
        icon_->setName("_icon");
        icon_->setMouseEnabled(false);
        // Every picture the icon takes is placed, also one that arrives after the button
        // was laid out.
        iconComplete_ = platform::Subscription(icon_, icon_->addEventListener("complete", [this](platform::Event&) {
                                                   flyIcon();
                                               }));
    }
    // The position and nameString count only for the first picture; later calls just swap the
    // picture. A position of 0, 0 asks for automatic placing. init() comes after the listener
    // above is attached, so a picture that arrives during the call is placed too.
    if (fresh) {
        icon_->setX(xpos);
        icon_->setY(ypos);
        iconAutoFly_ = xpos == 0 && ypos == 0;
        icon_->init(url, nameString);
    } else {
        icon_->setSrc(url);
    }
}

// Placed only once the button has its frames and the icon its picture: before, neither
// size is known.
void HxButton::flyIcon() {
    if (!icon_ || !resource_ || resource_->empty() || !icon_->bitmapData()) return;
    HxComponent::addChild(icon_);  // a child, on top
    const auto iconW = static_cast<std::int32_t>(icon_->width()), iconH = static_cast<std::int32_t>(icon_->height());
    icon_->setY((static_cast<std::int32_t>(height_) - iconH) >> 1);
    // Icon and label are centred as a pair, with the label directly after the icon: a body of 100,
    // an icon of 20 and a label of 40 put the icon at 20 and the label at 40.
    if (lable_ && lable_->parent() == this && iconAutoFly_) {
        if (lable_->text().empty()) return;
        const auto bodyW = static_cast<std::int32_t>(body_->width());
        const std::int32_t x = (bodyW - iconW - static_cast<std::int32_t>(lable_->width())) >> 1;
        icon_->setX(x);
        lable_->setX(x + iconW);
        return;
    }
    // Placed automatically, the icon stays centred when the button is stretched.
    if (iconAutoFly_ || icon_->x() == 0) icon_->setX((static_cast<std::int32_t>(width_) - iconW) >> 1);
    if (icon_->y() == 0) icon_->setY((static_cast<std::int32_t>(height_) - iconH) >> 1);
}

void HxButton::removeIcon() {
    if (!icon_) return;
    // Ends the "complete" listening before the icon goes, so a picture still on its way no longer
    // calls flyIcon(). The next setIcon() then counts as the first again and reads its position.
    iconComplete_.reset();
    if (icon_->parent() == this) removeChild(*icon_);
    icon_.reset();
}

void HxButton::showIcon(bool visible) {
    if (icon_) icon_->setVisible(visible);
}

bool HxButton::iconDisplay() const { return icon_ && icon_->visible(); }

std::string HxButton::icon() const { return icon_ ? icon_->src() : std::string(); }

// --- copy, export, release

std::shared_ptr<HxComponent> HxButton::clone() const {
    auto copy = std::make_shared<HxButton>();
    copy->data = data;
    if (resource_) copy->setup(*resource_);
    return copy;
}

std::string HxButton::parseToXML() const {
    // "null" stands for no listener, as in listenerCode(), and is cleared before the base class
    // writes the attributes. The method is const, hence the cast.
    if (callbackName_ == "null") const_cast<HxButton*>(this)->callbackName_.clear();
    return HxComponent::parseToXML();
}

void HxButton::takeListener(const LayoutContext& context, ElementSteps::ListenerOwner owner) {
    const Value fn = ElementSteps::lookupListener(context, callbackName_, owner);
    // The function receives the event's type as its one argument, not the event. If the lookup
    // finds no function, a click callback set earlier stays.
    if (fn.isFunction()) onClick_ = [fn](platform::Event& e) { fn.call({Value(e.type())}); };
}

std::string HxButton::listenerCode() const {
    if (callbackName_.empty() || callbackName_ == "null") return {};
    return callbackName_;
}

void HxButton::unsetup() {
    HxComponent::unsetup();
    removeHandlers();
    // With names_ empty, changeMode() no longer returns early, so a later draw() installs the
    // handlers again. The body is only detached, and draw() adds it back.
    names_.reset();
    if (body_->parent()) body_->parent()->removeChild(*body_);
    if (lable_) {
        lable_->unsetup();
        if (lable_->parent()) lable_->parent()->removeChild(*lable_);
        lable_.reset();
    }
    lableRes_.clear();
    onClick_ = onDown_ = onOut_ = onOver_ = nullptr;
}

// --- declaration

const ComponentSchema& HxButton::classSchema() {
    using B = HxButton;
    // The step numbers matter: cuts and type (2, 3) come before init() at 5, so the skin is cut
    // and stretched with them. lable (6) comes before labelID (7), which falls back to its text,
    // and the listener's name (8) is read before it is looked up at 14.
    static const auto schema =
        ComponentSchemaOf<HxButton>("HxButton", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxButton>(); })
            .property("lable", &B::lable, [](B& b, const Value& v) { b.setLable(v.toString()); })
            .property("labelID", &B::labelID, [](B& b, const Value& v) { b.setLabelID(v.toString()); })
            .property("type", &B::type, [](B& b, const Value& v) { b.setType(u32(v)); })
            .property("enabled", &B::enabled, [](B& b, const Value& v) { b.setEnabled(v.toBool()); })
            .getter("icon", &B::icon)
            .getter("iconDisplay", &B::iconDisplay)
            .getter("script", &B::script)
            .field("id", &HxButton::id)
            .method("removeIcon", &B::removeIcon)
            .editorField("$cutX", &HxButton::cutX_)
            .editorField("$cutY", &HxButton::cutY_)
            .editorField("$callback_String", &HxButton::callbackName_)
            .editorField("$scrpit_String", &HxButton::script_)
            .editorField("$over_tip", &HxButton::overTip_)
            .editorField("$sound_over", &HxButton::soundOver_)
            .editorField("$sound_down", &HxButton::soundDown_)
            .editorField("$editorMode", &HxButton::editorMode_)
            // the element: its attributes in the order of the layout export, read at the steps numbered
            .attribute("lable", AttributeKind::Text, &B::lable, 6,
                       [](B& b, const Value& v) {
                           // An empty attribute is skipped, because setLable() would create an
                           // empty label and clear the label id.
                           if (const auto text = v.toString(); !text.empty()) b.setLable(text);
                       })
            .attribute("labelID", AttributeKind::Text, &B::labelID, 7,
                       [](B& b, const Value& v) {
                           if (const auto id = v.toString(); !id.empty()) b.setLabelID(id);
                       })
            .attribute("script", AttributeKind::Text, &B::script_, 10, &B::script_)
            .attribute("soundDown", AttributeKind::Text, &B::soundDown_, 12, &B::soundDown_)
            .attribute("soundOver", AttributeKind::Text, &B::soundOver_, 12, &B::soundOver_)
            .attribute("icon", AttributeKind::Text, &B::icon, 4,
                       [](B& b, const Value& v, const LayoutContext& c) {
                           // An empty attribute creates no icon; otherwise 0, 0 asks for automatic
                           // placing.
                           if (const auto icon = v.toString(); !icon.empty()) b.setIcon(icon, 0, 0, c.nameString);
                       })
            .size(13)
            .attribute("cutx", AttributeKind::Int32, &B::cutX_, 2, [](B& b, const Value& v) { b.cutX_ = notNegative(v); })
            .attribute("cuty", AttributeKind::Int32, &B::cutY_, 2, [](B& b, const Value& v) { b.cutY_ = notNegative(v); })
            .attribute("type", AttributeKind::Int32, &B::type_, 3, [](B& b, const Value& v) { b.setType(notNegative(v)); })
            .attribute("overTip", AttributeKind::Text, &B::overTip_, 9, &B::overTip_, {.in = ExportIn::Layout})
            .attribute("listener", AttributeKind::Text, &B::callbackName_, 8, &B::callbackName_)
            .attribute("file", AttributeKind::Text, &B::data, 1, &B::data)
            .recordKey("skinId", AttributeKind::Text, &B::data)
            .step(5, [](B& b, const LayoutContext& c) { b.init(c.projPath + b.data.toString(), c.nameString); })
            .step(11, [](B& b, const LayoutContext& c) { b.editorMode_ = c.forEditor(); })
            .step(14, [](B& b, const LayoutContext& c) { b.takeListener(c, ElementSteps::ListenerOwner::Button); });
    return schema;
}

}  // namespace halvern::bitmapui
