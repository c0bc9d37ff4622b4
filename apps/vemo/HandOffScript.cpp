#include "HandOffScript.h"

#include "launcher/Main.h"
#include "platform/core/Log.h"
#include "platform/host/ScriptPlayer.h"

namespace vemo {

HandOffScript::HandOffScript(platform::InputScript script, platform::Stage& stage, const launcher::Main& launcher,
                             bool quitAtEnd)
    : script_(std::move(script)),
      launcher_(launcher),
      quitAtEnd_(quitAtEnd),
      player_(std::make_unique<platform::ScriptPlayer>(stage, "vemo")) {
    pollTimer_ = platform::EventLoop::get().startTimer(kPollMs, 0, [this] { poll(); });
}

HandOffScript::~HandOffScript() {
    platform::EventLoop::get().cancel(pollTimer_);
    platform::EventLoop::get().cancel(quitTimer_);
}

bool HandOffScript::failed() const { return player_->failed(); }

void HandOffScript::poll() {
    const auto& client = launcher_.mainRoot();
    if (started_ || !client) return;
    // A client that builds its screen after the hand-off says when it is done.
    if (client->has("ready") && !client->get("ready").toBool()) return;
    started_ = true;
    platform::EventLoop::get().cancel(pollTimer_);
    platform::trace("[vemo] the client is running: playing the script");
    player_->schedule(script_);
    // After the commands due at the same time: the last one has run when this fires.
    if (quitAtEnd_) quitTimer_ = platform::EventLoop::get().setTimeout(script_.endMs() + 1, [] {
        platform::trace("[vemo] the script has ended");
        platform::EventLoop::get().quit(0);
    });
}

}  // namespace vemo
