/*
 * Builds a strip of piano keys, plays a key while it is held and announces each press and release.
 * buildKey gives every key one press listener; play_music starts the sound, tints the key and only
 * then adds listeners for its release. Letting go or leaving the key ends in release, which
 * removes those listeners, stops the sound and announces state 0. Listeners may rebuild the strip
 * during an announcement, so a key is looked up by its view and no Key pointer is used across one.
 */
#include "plugins/piano/KeyBoardSim.h"

#include <string>

#include "platform/core/MemberTable.h"
#include "platform/core/Time.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/TouchEvent.h"
#include "plugins/piano/KeyLayout.h"
#include "plugins/piano/MyEvent.h"
#include "plugins/piano/PianoMedia.h"
#include "plugins/piano/PianoTint.h"
#include "plugins/piano/SoundStopTimer.h"

namespace plugins::piano {
namespace {

bool touchGestureSupport = false;

// buildKey names each view with its code in decimal, and this reads it back. Renaming a view to
// something that is not a number would make stoi throw.
int codeOf(const platform::DrawingContainer& key) { return std::stoi(key.name()); }

}  // namespace

// Each strip copies this setting when it is constructed, so it must be set before then; strips
// that exist already keep their kind of input.
void KeyBoardSim::setTouchGestureSupport(bool supported) { touchGestureSupport = supported; }

KeyBoardSim::KeyBoardSim() : touchInput_(touchGestureSupport) {}

KeyBoardSim::~KeyBoardSim() = default;

// The listener is stored on the key's view, so a strong pointer to that view would keep it alive
// forever. Both pointers are locked for the length of the call, so the strip and the view survive
// even if the method's announcement removes them. The strip must be owned by a shared_ptr, or
// weak_from_this is empty and the listener does nothing.
platform::NotificationSource::Listener KeyBoardSim::handler(void (KeyBoardSim::*method)(platform::DrawingContainer&),
                                                         std::weak_ptr<platform::DrawingContainer> key) {
    std::weak_ptr<platform::Object> weakSelf = weak_from_this();
    return [weakSelf, key = std::move(key), method](platform::Event&) {
        auto self = std::static_pointer_cast<KeyBoardSim>(weakSelf.lock());
        auto view = key.lock();
        if (self && view) (self.get()->*method)(*view);
    };
}

// Replaces the current keys. A key held at that moment loses its release listeners and so never
// announces state 0, which is why callers first ask shows().
void KeyBoardSim::buildKey(std::uint32_t length, std::uint32_t keycode) {
    removeKeys();
    for (const KeyPlacement& placement : layOutKeys(length, keycode)) {
        auto view = std::make_shared<platform::DrawingContainer>();
        view->setName(std::to_string(placement.code));
        view->setX(placement.x);
        auto picture = std::make_shared<platform::Bitmap>(PianoMedia::picture(pictureName(placement.picture)));
        picture->setName(pictureName(placement.picture));
        view->addChild(picture);
        addChild(view);
        Key key{view};
        key.press = view->addEventListener(
            touchInput_ ? platform::TouchEvent::TOUCH_BEGIN : platform::PointerEvent::MOUSE_DOWN,
            handler(&KeyBoardSim::play_music, view));
        keys_.push_back(key);
    }
}

// Lays out the wanted keys without touching the display and compares their codes in order; a
// different number of keys settles it at once.
bool KeyBoardSim::shows(std::uint32_t length, std::uint32_t keycode) const {
    const std::vector<KeyPlacement> wanted = layOutKeys(length, keycode);
    if (wanted.size() != keys_.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (std::uint32_t(codeOf(*keys_[i].view)) != wanted[i].code) return false;
    return true;
}

// A view can outlive its place in the strip, for example through sp_ or a running handler, so its
// listeners are removed explicitly.
void KeyBoardSim::removeKeys() {
    for (Key& key : keys_) {
        key.view->removeEventListener(key.press);
        dropReleaseListeners(key);
        removeChild(*key.view);
    }
    keys_.clear();
}

std::shared_ptr<platform::DrawingContainer> KeyBoardSim::getSpByCode(std::uint32_t code) const {
    const std::string name = std::to_string(code);
    for (const Key& key : keys_)
        if (key.view->name() == name) return key.view;
    return nullptr;
}

// Compares by identity, so a view from an earlier build gives null even if a new key has the same
// code. The pointer holds only until keys_ changes.
KeyBoardSim::Key* KeyBoardSim::find(const platform::DrawingContainer& view) {
    for (Key& key : keys_)
        if (key.view.get() == &view) return &key;
    return nullptr;
}

void KeyBoardSim::play_music(platform::DrawingContainer& view) {
    Key* key = find(view);
    if (!key) return;
    sp_ = key->view;
    // Codes count from 0 and key numbers from 1: code 3 sounds and is announced as 4.
    key_name_ = codeOf(view) + 1;
    channels_.start(key_name_);
    announce(key_name_, 1);
    view.setColorTransform(pressedTint());
    // Found again: a listener of the announcement may have rebuilt the strip.
    if (Key* again = find(view)) listenForRelease(*again);
}

// Dropping the old pair first means a second press without a release does not leave two pairs
// behind. Leaving the key counts as letting go, so a note does not hang when the pointer slides
// off.
void KeyBoardSim::listenForRelease(Key& key) {
    dropReleaseListeners(key);
    if (touchInput_) {
        key.release = key.view->addEventListener(platform::TouchEvent::TOUCH_END, handler(&KeyBoardSim::stop_music1, key.view));
        key.leave = key.view->addEventListener(platform::TouchEvent::TOUCH_OUT, handler(&KeyBoardSim::stop_music1, key.view));
    } else {
        key.release = key.view->addEventListener(platform::PointerEvent::MOUSE_UP, handler(&KeyBoardSim::stop_music, key.view));
        key.leave = key.view->addEventListener(platform::PointerEvent::MOUSE_OUT, handler(&KeyBoardSim::stop_music, key.view));
    }
}

void KeyBoardSim::dropReleaseListeners(Key& key) {
    if (key.release) key.view->removeEventListener(key.release);
    if (key.leave) key.view->removeEventListener(key.leave);
    // 0 means no listener, so dropping twice does nothing the second time.
    key.release = key.leave = 0;
}

void KeyBoardSim::stop_music(platform::DrawingContainer& key) { release(key); }
void KeyBoardSim::stop_music1(platform::DrawingContainer& key) { release(key); }

void KeyBoardSim::release(platform::DrawingContainer& view) {
    Key* key = find(view);
    if (!key) return;
    sp_ = key->view;
    // Removed before anything else, so that leaving the key after letting go does not announce a
    // second release.
    dropReleaseListeners(*key);
    const int keyNumber = codeOf(view) + 1;
    // Only this key's sound stops: the others held go on sounding.
    if (const auto channel = channels_.of(keyNumber)) {
        // The flag is read at release, so switching sustain while a key is held decides how that
        // key ends. Either object is a temporary that is gone when its statement ends.
        if (yanyin_ == 1) DTime{channel};
        else KeyTime{channel};
    }
    view.setColorTransform({});
    // Announced last, when the key is already back to normal, because a listener may rebuild the
    // strip and make `key` invalid.
    announce(keyNumber, 0);
}

// The order is key number, time, then 1 for a press or 0 for a release; Control_YinYu reads the
// values by position.
void KeyBoardSim::announce(int keyNumber, int state) {
    MyEvent event(MyEvent::KEYBCHANGE,
                  platform::ValueList{keyNumber, double(platform::getTimer()), state});
    dispatchEvent(event);
}

const platform::MemberTable& KeyBoardSim::classMembers() {
    using T = KeyBoardSim;
    static const auto table = platform::MemberTableOf<T>("KeyBoardSim", &DrawingContainer::classMembers())
                                  .getter("key_name", [](const T& t) { return t.key_name_; })
                                  .getter("yanyin", [](const T& t) { return t.yanyin_; });
    return table;
}

}  // namespace plugins::piano
