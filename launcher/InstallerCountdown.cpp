/*
 * Shows a countdown on a one-second timer, then opens the installer address and ends the
 * application. The timer starts in the constructor and its callbacks capture this, so the object
 * must stay alive at the same address until the last tick.
 */
#include "launcher/InstallerCountdown.h"

#include <random>

#include "platform/core/Log.h"
#include "platform/host/Application.h"
#include "platform/net/Browser.h"

namespace launcher {
namespace {

constexpr int kTicks = 6;

std::string randomFraction() {
    std::random_device seed;
    std::mt19937_64 engine(seed());
    return std::to_string(std::uniform_real_distribution<double>(0.0, 1.0)(engine));
}

}  // namespace

InstallerCountdown::InstallerCountdown(std::string installerUrl, Show show)
    : installerUrl_(std::move(installerUrl)), show_(std::move(show)), timer_(1000, kTicks) {
    timer_.onTick([this] {
        if (const std::string text = tickText(timer_.currentCount()); !text.empty()) show_(text);
    });
    timer_.onComplete([this] { finish(); });
    timer_.start();
}

std::string InstallerCountdown::tickText(int tick) {
    // Tick 3 shows 6 - 3 = 3 seconds and tick 6 shows 0; an empty text makes the tick handler skip
    // show_.
    if (tick < 3 || tick > kTicks) return {};
    return "正在为您打开下载 - " + std::to_string(kTicks - tick) + "秒";
}

void InstallerCountdown::finish() {
    platform::trace("[Main] opening the installer " + installerUrl_);
    platform::Browser::open(installerUrl_, {{"ver", randomFraction()}},
                            {{"Cache-Control", "no-cache,must-revalidate"}, {"Pragma", "no-cache"}, {"Expires", "0"}});
    platform::Application::quit(0);
}

}  // namespace launcher
