#include "MediaDemo.h"

#include <array>

#include "LayoutHost.h"
#include "PictureServer.h"
#include "platform/core/Timer.h"
#include "toolkit/bitmapui/HxBitmapNumber.h"
#include "toolkit/bitmapui/HxCharacter.h"
#include "toolkit/bitmapui/HxImageBox.h"

namespace media_tools {

namespace {

// The last one is not on the server: it shows what a failed picture looks like.
const std::array<std::string, 4> kPictures = {"photos/hills.png", "photos/dusk.png", "photos/lake.png",
                                              "photos/missing.png"};

template <class T>
std::shared_ptr<T> field(const hx_layout::LayoutHost& host, const std::string& name) {
    return layoutField<T>(host, name, "hx-media");
}

}  // namespace

const std::vector<std::string>& MediaDemo::fields() {
    static const std::vector<std::string> names = {"photo1", "photo2", "photo3", "photo4", "score", "walker", "coin"};
    return names;
}

MediaDemo::MediaDemo(const hx_layout::LayoutHost& host, const PictureServer& server) : server_(server) {
    for (const char* name : {"photo1", "photo2", "photo3", "photo4"})
        if (auto box = field<halvern::bitmapui::HxImageBox>(host, name)) photos_.push_back(std::move(box));
    score_ = field<halvern::bitmapui::HxBitmapNumber>(host, "score");
    walker_ = field<halvern::bitmapui::HxCharacter>(host, "walker");
}

MediaDemo::~MediaDemo() = default;

void MediaDemo::start() {
    for (std::size_t i = 0; i < photos_.size(); ++i) {
        photos_[i]->setLogo(server_.url(kPictures[i % kPictures.size()]));
        photos_[i]->setNum(static_cast<std::uint32_t>(3 + 9 * i));
    }
    if (photos_.size() > 1) photos_[1]->setSelected(true);
    if (score_) {
        score_->setAutoGrow(true);
        scoreTimer_ = std::make_unique<platform::Timer>(1500);
        scoreTimer_->onTick([this] {
            points_ += 125;
            score_->setTextValue(std::to_string(points_));
        });
        scoreTimer_->start();
        score_->setTextValue("125");
        points_ = 125;
    }
    if (walker_) {
        turnTimer_ = std::make_unique<platform::Timer>(1200);
        turnTimer_->onTick([this] {
            facing_ = (facing_ + 1) % kTurningOrder.size();
            walker_->setDefaultDir(kTurningOrder[facing_]);
        });
        turnTimer_->start();
    }
}

bool MediaDemo::ready() const {
    for (const auto& box : photos_)
        if (!box->hasLogoData()) return false;
    return true;
}

}  // namespace media_tools
