#include "launcher/upgrade_screen/LoadBar.h"

#include <algorithm>

#include "platform/core/MemberTable.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/PixelBuffer.h"

namespace upgrade_screen {

LoadBar::LoadBar(std::vector<std::shared_ptr<platform::PixelBuffer>> pictures)
    : pictures_(std::move(pictures)), view_(std::make_shared<platform::Bitmap>()) {
    if (!pictures_.empty()) {
        // The empty track: picture 1 with its filled part painted over.
        auto track = pictures_.front()->clone();
        // The inset of 2 pixels on each side keeps the picture's border: an 800 by 24 picture gets
        // a fill of 796 by 20.
        track->fillRect({2, 2, double(track->width() - 4), double(track->height() - 4)}, 0xFF24486C);
        auto background = std::make_shared<platform::Bitmap>(track);
        background->setName("track");
        addChild(background);
    }
    view_->setName("picture");
    addChild(view_);
}

void LoadBar::gotoAndStop(int n) {
    current_ = std::clamp(n, 0, totalFrames());
    // Pictures count from 1 but are stored from 0, so picture 7 is at index 6. At 0 the view is
    // emptied and the track shows through.
    view_->setBitmapData(current_ == 0 ? nullptr : pictures_[current_ - 1]);
}

const platform::MemberTable& LoadBar::classMembers() {
    static const auto table = platform::MemberTableOf<LoadBar>("LoadBar", &DrawingContainer::classMembers())
                                  .getter("currentFrame", [](const LoadBar& b) { return b.currentFrame(); })
                                  .getter("totalFrames", [](const LoadBar& b) { return b.totalFrames(); })
                                  .method("gotoAndStop", [](LoadBar& b, const platform::ValueList& a) {
                                      b.gotoAndStop(a.empty() ? 0 : a[0].toInt());
                                  });
    return table;
}

}  // namespace upgrade_screen
