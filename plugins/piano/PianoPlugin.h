#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "plugin_sdk/PluginComponent.h"
#include "plugin_sdk/RecordReplay.h"
#include "plugins/piano/KeyChannels.h"
#include "plugins/piano/ReplayClock.h"

namespace platform {
class SoundPlayback;
class DrawingContainer;
class TextField;
}  // namespace platform

namespace plugins::piano {

class Control_YinYu;
class KeyLinkClient;
class PianoBackground;
class PictureButton;
struct UserData;

// The piano plug-in: the background, the control panel with its playable strip, and on the
// teacher's copy a close button, the key link to a hardware keyboard and a line showing
// whether that link is up. It sizes itself to the octaves chosen, records every key event
// and settings change, and replays received records at 100 ms ticks, key events in the
// rhythm they were played (every record due at a tick is applied). Each key keeps its own
// sound and tint: a release stops and restores its own key only.
class PianoPlugin : public plugin_sdk::PluginComponent {
public:
    static constexpr double kDesignWidth = 894;
    static constexpr double kDesignHeight = 440;
    static constexpr std::int64_t kReplayIntervalMs = 100;
    // What the teacher's copy shows of its key link.
    static constexpr const char* kKeyLinkUp = "外接键盘已连接";
    static constexpr const char* kKeyLinkDown = "外接键盘未连接";

    PianoPlugin();
    ~PianoPlugin() override;

    void setupTeach() override;
    // A count and the records since the last call; an empty buffer when there are none.
    std::optional<platform::Bytes> getData() override;
    // Queues every group of the blob; a malformed blob raises platform::Error.
    void update(const platform::Bytes& blob) override;

    // The key link's port (the service's own unless a host moves it), before setupTeach.
    void setKeyLinkPort(int port) { keyLinkPort_ = port; }
    // Where the pictures and sounds are read from: by default the folder "Piano" beside the
    // module file, which a module loaded from memory does not have, so its host sets this
    // once loaded. The piano is drawn again from the new folder.
    std::string mediaFolder() const;
    void setMediaFolder(const std::string& folder);
    // One key link message, as if it had arrived from the service.
    void keyLinkMessage(std::string_view message);
    // The close button's click.
    void close();

    const std::shared_ptr<PianoBackground>& background() const { return background_; }
    const std::shared_ptr<Control_YinYu>& control_yinyu() const { return control_yinyu_; }
    const std::shared_ptr<PictureButton>& Btn_close() const { return btnClose_; }
    // The sound started last by the key link or replay, and a key's own.
    const std::shared_ptr<platform::SoundPlayback>& channel() const { return channels_.last(); }
    std::shared_ptr<platform::SoundPlayback> channelOf(int keyNumber) const { return channels_.of(keyNumber); }
    const std::shared_ptr<platform::TextField>& keyLinkState() const { return keyLinkState_; }
    std::shared_ptr<platform::DrawingContainer> sp() const { return sp_.lock(); }
    bool keyLinkConnected() const;
    std::size_t pendingRecords() const { return replay_.pending().size(); }
    std::size_t queuedRecords() const { return replay_.queue().size(); }
    bool replaying() const { return replay_.replaying(); }
    const ReplayClock& replayClock() const { return clock_; }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    using Record = plugin_sdk::BlobRecord<6>;

    void onPanelChange();
    void record(const UserData& data);
    bool replayDue(const Record& record);
    void replayRecord(const Record& record);
    void pressKey(int keyNumber, bool audible = true);
    void releaseKey(int keyNumber, bool sustain);
    void tint(int keyNumber, bool pressed);
    void applySettings(const UserData& data);
    void showKeyLinkState(bool up);
    void removeDisplay();
    void drawBackdrop(double width);
    void buildSkin();
    void addCloseButton();
    void addKeyLinkState();

    std::shared_ptr<PianoBackground> background_;
    std::shared_ptr<Control_YinYu> control_yinyu_;
    std::shared_ptr<PictureButton> btnClose_;
    std::shared_ptr<platform::TextField> keyLinkState_;
    std::unique_ptr<KeyLinkClient> keyLink_;
    int keyLinkPort_;
    KeyChannels channels_;
    std::weak_ptr<platform::DrawingContainer> sp_;
    double yanyin_radio_ = 0;
    double backdropWidth_ = 0;
    ReplayClock clock_;
    plugin_sdk::RecordReplay<6> replay_;
};

}  // namespace plugins::piano
