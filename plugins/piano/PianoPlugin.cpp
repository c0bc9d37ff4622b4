#include "plugins/piano/PianoPlugin.h"

#include <filesystem>

#include "platform/core/MemberTable.h"
#include "platform/core/Time.h"
#include "platform/display/PointerEvent.h"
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
#include "plugins/piano/SoundStopTimer.h"
#include "plugins/piano/UserData.h"

namespace plugins::piano {
namespace {

double clock() { return double(platform::getTimer()); }

}  // namespace

PianoPlugin::PianoPlugin()
    : keyLinkPort_(KeyLinkClient::kDefaultPort),
      replay_(plugin_sdk::BlobLayout::CountedGroupsOrEmpty, kReplayIntervalMs,
              [this](const Record& record) { return replayRecord(record); }) {
    PianoSounds::preload();
    drawBackdrop(kDesignWidth);
    buildSkin();
    setSize(kDesignWidth, kDesignHeight);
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
    control_yinyu_->setX(sizing.panelX);
    if (sizing.movesStrip) control_yinyu_->key1->setX(sizing.stripX);
    drawBackdrop(sizing.width);
    setSize(sizing.width, PianoSizing::kHeight);
}

void PianoPlugin::record(const UserData& data) { replay_.record(data.toRecord()); }

void PianoPlugin::setupTeach() {
    addCloseButton();
    keyLink_ = std::make_unique<KeyLinkClient>([this](std::string_view message) { keyLinkMessage(message); });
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

bool PianoPlugin::keyLinkConnected() const { return keyLink_ && keyLink_->connected(); }

void PianoPlugin::keyLinkMessage(std::string_view text) {
    const auto message = KeyLinkMessage::parse(text);
    if (!message) return;
    Control_YinYu& panel = *control_yinyu_;
    panel.rectshow();  // rebuilds the strip, which clears every tint
    yanyin_radio_ = panel.yanyin_radio;
    if (message->press) {
        pressKey(message->keyNumber);
    } else if (panel.yanyin_radio == 1) {
        panel.Yan_yin->setVisible(false);
        DTime{channel_};
    } else {
        releaseKey(false);
    }
    record({double(message->keyNumber), clock(), message->press ? 1.0 : 0.0, panel.yanyin_radio, panel.rect_width,
            panel.rect->x()});
}

void PianoPlugin::pressKey(int keyNumber) {
    channel_ = PianoSounds::play(keyNumber);
    if (auto key = control_yinyu_->key1->getSpByCode(std::uint32_t(keyNumber - 1))) {
        sp_ = key;
        key->setColorTransform(pressedTint());
    }
}

void PianoPlugin::releaseKey(bool sustain) {
    control_yinyu_->Yan_yin->setVisible(!sustain);
    if (sustain) DTime{channel_};
    else if (channel_) channel_->stop();
    if (auto key = sp_.lock()) key->setColorTransform({});
}

void PianoPlugin::close() {
    dispatch(CLOSE);
    removeDisplay();
    const Control_YinYu& panel = *control_yinyu_;
    record({UserData::kClose, clock(), 0, panel.yanyin_radio, panel.rect_width, panel.rect->x()});
}

void PianoPlugin::removeDisplay() {
    if (control_yinyu_->parent()) removeChild(*control_yinyu_);
    if (background_->parent()) removeChild(*background_);
    if (btnClose_ && btnClose_->parent()) removeChild(*btnClose_);
}

std::optional<platform::Bytes> PianoPlugin::getData() { return replay_.drain(); }

platform::Bytes PianoPlugin::snapshot() const {
    const Control_YinYu& panel = *control_yinyu_;
    const UserData settings{UserData::kSettings, 0, 0, panel.yanyin_radio, panel.rect_width, panel.rect->x()};
    return replay_.blobOf({settings.toRecord()});
}

void PianoPlugin::update(const platform::Bytes& blob) {
    const std::size_t before = replay_.queue().size();
    replay_.receive(blob);
    const auto& queue = replay_.queue();
    for (std::size_t i = before; i < queue.size(); ++i)
        if (queue[i][0] > 0) clock_.received(queue[i][1], clock());
}

bool PianoPlugin::replayRecord(const Record& raw) {
    const UserData data = UserData::fromRecord(raw);
    yanyin_radio_ = data.yanyin_radio;
    if (data.key_name1 > 0) {
        if (!clock_.due(data.Time, clock())) return false;  // tried again at the next tick
        if (data.radio == 1) pressKey(int(data.key_name1));
        else releaseKey(data.yanyin_radio == 1);
    } else if (data.key_name1 == UserData::kSettings) {
        applySettings(data);
    } else if (data.key_name1 == UserData::kClose) {
        removeDisplay();
    }
    return true;
}

void PianoPlugin::applySettings(const UserData& data) {
    Control_YinYu& panel = *control_yinyu_;
    panel.rect->setX(data.yinyu_x);
    panel.rect_width = data.yinyu_num;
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
            .property("keyLinkPort", [](const T& t) { return t.keyLinkPort_; },
                      [](T& t, const platform::Value& v) { t.keyLinkPort_ = int(v.toNumber()); })
            .property("mediaFolder", [](const T& t) { return t.mediaFolder(); },
                      [](T& t, const platform::Value& v) { t.setMediaFolder(v.toString()); });
    return table;
}

}  // namespace plugins::piano
