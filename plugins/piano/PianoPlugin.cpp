#include "plugins/piano/PianoPlugin.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/MemberTable.h"
#include "platform/core/Time.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/TextField.h"
#include "platform/host/SoundPlayback.h"
#include "plugins/piano/Control_YinYu.h"
#include "plugins/piano/KeyBoardSim.h"
#include "plugins/piano/KeyLinkClient.h"
#include "plugins/piano/PianoMedia.h"
#include "plugins/piano/KeyLinkMessage.h"
#include "plugins/piano/MyEvent.h"
#include "plugins/piano/PianoBackground.h"
#include "plugins/piano/PianoSizing.h"
#include "plugins/piano/PianoSounds.h"
#include "plugins/piano/PianoTint.h"
#include "plugins/piano/PictureButton.h"
#include "plugins/piano/RangeRules.h"
#include "plugins/piano/SoundStopTimer.h"
#include "plugins/piano/UserData.h"

namespace plugins::piano {
namespace {

// Stamps outgoing records and judges when received ones are due, so both must use this one
// millisecond clock.
double clock() { return double(platform::getTimer()); }

// Where the key link's state is shown: left of the close button.
constexpr double kKeyLinkStateOffset = 150;
constexpr double kKeyLinkStateY = 10;

}  // namespace

PianoPlugin::PianoPlugin()
    : keyLinkPort_(KeyLinkClient::kDefaultPort),
      replay_(
          plugin_sdk::BlobLayout::CountedGroupsOrEmpty, kReplayIntervalMs,
          [this](const Record& record) { replayRecord(record); },
          [this](const Record& record) { return replayDue(record); }) {
    // Without a folder yet there is nothing to load; naming one loads from there.
    if (PianoMedia::available()) PianoSounds::preload();
    drawBackdrop(kDesignWidth);
    buildSkin();
    setSize(kDesignWidth, kDesignHeight);
    // A host that loads the module from memory names the media folder before it shows the
    // piano: only a folder still missing then is worth a line.
    addEventListener(platform::DisplayEvent::ADDED_TO_STAGE, [this](platform::Event& event) {
        if (event.target() == this && !PianoMedia::available())
            platform::trace("[PianoPlugin] the media folder " + mediaFolder() + " cannot be read");
    });
}

PianoPlugin::~PianoPlugin() = default;

// The band and the key panel, whose pictures come from the media folder.
void PianoPlugin::buildSkin() {
    if (background_) removeChild(*background_);
    if (control_yinyu_) removeChild(*control_yinyu_);
    background_ = std::make_shared<PianoBackground>();
    background_->setName("background");
    background_->resize(std::uint32_t(kDesignWidth));
    addChild(background_);
    control_yinyu_ = std::make_shared<Control_YinYu>();
    control_yinyu_->setName("control_yinyu");
    addChild(control_yinyu_);
    // The panel is ours and goes with us, so its listeners may hold `this`.
    control_yinyu_->addEventListener(Control_YinYu::CHANGE, [this](platform::Event&) { onPanelChange(); });
    control_yinyu_->addEventListener(MyEvent::USERDATA, [this](platform::Event& event) {
        if (const auto* data = dynamic_cast<const MyEvent*>(&event)) record(UserData::fromValue(data->data));
    });
}

std::string PianoPlugin::mediaFolder() const { return PianoMedia::folder().string(); }

void PianoPlugin::setMediaFolder(const std::string& folder) {
    if (folder.empty() || std::filesystem::path(folder) == PianoMedia::folder()) return;
    PianoMedia::setFolder(folder);
    PianoSounds::reload();
    buildSkin();
    if (btnClose_) addCloseButton();
    if (keyLinkState_) addKeyLinkState();
    onPanelChange();
}

void PianoPlugin::drawBackdrop(double width) {
    if (width == backdropWidth_) return;
    backdropWidth_ = width;
    graphics().clear();
    graphics().beginFill(0xFFFFFF);
    graphics().drawRect(0, 0, width, kDesignHeight);
    graphics().endFill();
}

void PianoPlugin::onPanelChange() {
    const PianoSizing sizing = PianoSizing::forOctaves(control_yinyu_->octaves());
    background_->resize(std::uint32_t(sizing.width));
    if (btnClose_) btnClose_->setX(sizing.closeButtonX);
    if (keyLinkState_) keyLinkState_->setX(sizing.closeButtonX - kKeyLinkStateOffset);
    control_yinyu_->setX(sizing.panelX);
    if (sizing.movesStrip) control_yinyu_->key1->setX(sizing.stripX);
    drawBackdrop(sizing.width);
    setSize(sizing.width, PianoSizing::kHeight);
}

void PianoPlugin::record(const UserData& data) { replay_.record(data.toRecord()); }

void PianoPlugin::setupTeach() {
    addCloseButton();
    addKeyLinkState();
    keyLink_ = std::make_unique<KeyLinkClient>([this](std::string_view message) { keyLinkMessage(message); },
                                               [this](bool up) { showKeyLinkState(up); });
    keyLink_->connect(keyLinkPort_);
}

void PianoPlugin::addCloseButton() {
    if (btnClose_) removeChild(*btnClose_);
    btnClose_ = std::make_shared<PictureButton>("BtnClose", "Btn_close");
    btnClose_->setX(860);
    btnClose_->setY(5);
    btnClose_->addEventListener(platform::PointerEvent::CLICK, [this](platform::Event&) { close(); });
    addChild(btnClose_);
}

void PianoPlugin::addKeyLinkState() {
    if (keyLinkState_) {
        removeChild(*keyLinkState_);  // back on top of a skin built again
    } else {
        keyLinkState_ = std::make_shared<platform::TextField>();
        keyLinkState_->setName("keyLinkState");
        keyLinkState_->setFit(platform::TextFit::Left);
        keyLinkState_->setMouseEnabled(false);
        keyLinkState_->setX(860 - kKeyLinkStateOffset);
        keyLinkState_->setY(kKeyLinkStateY);
        showKeyLinkState(keyLinkConnected());
    }
    addChild(keyLinkState_);
}

void PianoPlugin::showKeyLinkState(bool up) {
    if (!keyLinkState_) return;
    keyLinkState_->setText(up ? kKeyLinkUp : kKeyLinkDown);
    // On the dark band: light green, or the colour of the panel's captions.
    keyLinkState_->setTextColor(up ? 0x9FE09A : 0xD4B38B);
}

bool PianoPlugin::keyLinkConnected() const { return keyLink_ && keyLink_->connected(); }

void PianoPlugin::keyLinkMessage(std::string_view text) {
    const auto message = KeyLinkMessage::parse(text);
    if (!message) return;
    Control_YinYu& panel = *control_yinyu_;
    panel.rectshow();  // the current window (the strip is built again only if it changed)
    yanyin_radio_ = panel.yanyin_radio;
    if (message->press) pressKey(message->keyNumber);
    else releaseKey(message->keyNumber, panel.yanyin_radio == 1);
    record({double(message->keyNumber), clock(), message->press ? 1.0 : 0.0, panel.yanyin_radio, panel.rect_width,
            panel.rect->x()});
}

void PianoPlugin::pressKey(int keyNumber, bool audible) {
    if (audible) channels_.start(keyNumber);
    tint(keyNumber, true);
}

// Stops and restores only the released key: the others held go on sounding.
void PianoPlugin::releaseKey(int keyNumber, bool sustain) {
    control_yinyu_->Yan_yin->setVisible(!sustain);
    const auto channel = channels_.of(keyNumber);
    if (sustain) DTime{channel};
    else if (channel) channel->stop();
    tint(keyNumber, false);
}

void PianoPlugin::tint(int keyNumber, bool pressed) {
    auto key = keyNumber >= 1 ? control_yinyu_->key1->getSpByCode(std::uint32_t(keyNumber - 1)) : nullptr;
    if (!key) return;
    if (pressed) sp_ = key;
    key->setColorTransform(pressed ? pressedTint() : platform::ColorTransform());
}

void PianoPlugin::close() {
    dispatch(CLOSE);
    removeDisplay();
    if (keyLink_) keyLink_->stopRetrying();
    const Control_YinYu& panel = *control_yinyu_;
    record({UserData::kClose, clock(), 0, panel.yanyin_radio, panel.rect_width, panel.rect->x()});
}

void PianoPlugin::removeDisplay() {
    if (control_yinyu_->parent()) removeChild(*control_yinyu_);
    if (background_->parent()) removeChild(*background_);
    if (btnClose_ && btnClose_->parent()) removeChild(*btnClose_);
    if (keyLinkState_ && keyLinkState_->parent()) removeChild(*keyLinkState_);
}

std::optional<platform::Bytes> PianoPlugin::getData() { return replay_.drain(); }

void PianoPlugin::update(const platform::Bytes& blob) {
    const std::size_t before = replay_.queue().size();
    replay_.receive(blob);
    // The first key record maps a clock not mapped yet; the newest keeps the mapping up.
    const auto& queue = replay_.queue();
    std::optional<std::int32_t> first, newest;
    for (std::size_t i = before; i < queue.size(); ++i) {
        if (queue[i][0] <= 0) continue;
        if (!first) first = queue[i][1];
        newest = queue[i][1];
    }
    if (!newest) return;
    if (!clock_.offset()) clock_.received(*first, clock());
    clock_.received(*newest, clock());
}

bool PianoPlugin::replayDue(const Record& raw) {
    const UserData data = UserData::fromRecord(raw);
    return data.key_name1 <= 0 || clock_.due(data.Time, clock());
}

void PianoPlugin::replayRecord(const Record& raw) {
    const UserData data = UserData::fromRecord(raw);
    yanyin_radio_ = data.yanyin_radio;
    if (data.key_name1 > 0) {
        if (data.key_name1 > KeyChannels::kKeys) return;  // no such key
        const int key = int(data.key_name1);
        // History that a late copy catches up on is shown, not heard all at once.
        if (data.radio == 1) pressKey(key, !clock_.history(data.Time));
        else releaseKey(key, data.yanyin_radio == 1);
    } else if (data.key_name1 == UserData::kSettings) {
        applySettings(data);
    } else if (data.key_name1 == UserData::kClose) {
        removeDisplay();
    }
}

void PianoPlugin::applySettings(const UserData& data) {
    Control_YinYu& panel = *control_yinyu_;
    panel.rect->setX(data.yinyu_x);
    // A received width is outside input: a window narrower than two octaves would empty
    // the strip, one wider than the miniature makes the piano endless.
    panel.rect_width = std::clamp(data.yinyu_num, range_rules::kMinWidth, range_rules::kMiniatureWidth);
    // The flag is set before the strip is rebuilt, so that the new strip sustains as the
    // record says rather than as the previous settings did.
    panel.yanyin_radio = data.yanyin_radio;
    panel.rectshow();
    panel.Yan_yin->setVisible(data.yanyin_radio != 1);
}

const platform::MemberTable& PianoPlugin::classMembers() {
    using T = PianoPlugin;
    static const auto table =
        platform::MemberTableOf<T>("PianoPlugin", &PluginComponent::classMembers())
            .getter("background", [](const T& t) { return t.background_; })
            .getter("control_yinyu", [](const T& t) { return t.control_yinyu_; })
            .getter("Btn_close", [](const T& t) { return t.btnClose_; })
            .getter("keyLinkState", [](const T& t) { return t.keyLinkState_; })
            .property("keyLinkPort", [](const T& t) { return t.keyLinkPort_; },
                      [](T& t, const platform::Value& v) { t.keyLinkPort_ = int(v.toNumber()); })
            .property("mediaFolder", [](const T& t) { return t.mediaFolder(); },
                      [](T& t, const platform::Value& v) { t.setMediaFolder(v.toString()); });
    return table;
}

}  // namespace plugins::piano
