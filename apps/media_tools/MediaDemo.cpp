/*
 * Feeds the media screen in two steps. The constructor looks up the components by field name and
 * keeps those the layout has; start() then fills them and creates the counter and the turner.
 * ready() asks about the same image boxes that start() gave their pictures, so it is meant to be
 * read after start().
 */
#include "MediaDemo.h"

#include "CharacterTurner.h"
#include "ScoreCounter.h"

#include <array>

#include "LayoutHost.h"
#include "PictureServer.h"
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
    // A box the layout lacks is skipped, so photos_ holds no null and later boxes move up: without
    // photo2, photo3 takes index 1 and gets photos/dusk.png.
    for (const char* name : {"photo1", "photo2", "photo3", "photo4"})
        if (auto box = field<halvern::bitmapui::HxImageBox>(host, name)) photos_.push_back(std::move(box));
    score_ = field<halvern::bitmapui::HxBitmapNumber>(host, "score");
    walker_ = field<halvern::bitmapui::HxCharacter>(host, "walker");
}

// Defined here because the unique_ptr members need the complete ScoreCounter and CharacterTurner
// to delete them.
MediaDemo::~MediaDemo() = default;

void MediaDemo::start() {
    for (std::size_t i = 0; i < photos_.size(); ++i) {
        photos_[i]->setLogo(server_.url(kPictures[i % kPictures.size()]));
        // With the four boxes present the numbers are 3, 12, 21 and 30.
        photos_[i]->setNum(static_cast<std::uint32_t>(3 + 9 * i));
    }
    if (photos_.size() > 1) photos_[1]->setSelected(true);
    if (score_) scoreCounter_ = std::make_unique<ScoreCounter>(score_, 125, 125, 1500);
    if (walker_) turner_ = std::make_unique<CharacterTurner>(walker_, 1200);
}

bool MediaDemo::ready() const { return picturesArrived(photos_); }

}  // namespace media_tools
