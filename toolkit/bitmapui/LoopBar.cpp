/*
 * Draws a bar from three shapes along the axis chosen by workMode_. setup() stores the pieces and
 * takes the cross-axis size from them; drawBar() creates the shapes on its first run, then refills
 * and repositions the same ones. It needs at least two pieces, start and middle, while the end
 * piece comes from the caller, who can have it mirrored.
 */
#include "toolkit/bitmapui/LoopBar.h"

#include <algorithm>

#include "platform/core/Error.h"
#include "platform/display/Shape.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/SkinPieces.h"

namespace halvern::bitmapui {

using Mirror = SkinPieces::Mirror;

void LoopBar::checkMode(std::uint32_t mode) {
    if (mode != XLOOP && mode != YLOOP) throw platform::Error("Not supported loop mode.");
}

void LoopBar::recordSkin(const std::string& respath, const std::string& nameString) {
    respath_ = respath;
    nameString_ = nameString;
}

void LoopBar::setup(ResourceList res) {
    // With fewer than two pieces the size stays as it was. The pieces are measured here because
    // res is moved away below.
    if (res.size() >= 2) {
        if (workMode_ == YLOOP) width_ = res[0]->width();
        else height_ = res[1]->height();
    }
    HxComponent::setup(std::move(res));
}

void LoopBar::drawBar(const std::shared_ptr<platform::PixelBuffer>& end, bool mirrorEnd, bool shapesAtBottom) {
    if (!resource_ || resource_->size() < 2 || !end) return;
    if (!starter_) {
        const auto make = [this](const char* name) {
            auto s = std::make_shared<platform::Shape>();
            s->setName(name);
            HxComponent::addChild(s);
            return s;
        };
        starter_ = make("_starter");
        looper_ = make("_looper");
        ender_ = make("_ender");
        if (shapesAtBottom)  // from the bottom up: ender, looper, starter, then the rest
            for (const auto& s : {starter_, looper_, ender_}) setChildIndex(*s, 0);
    }
    // The shapes are reused between draws, so the old fills must go first. An unsupported mode
    // therefore throws with the bar already emptied.
    for (const auto& s : {starter_, looper_, ender_}) s->graphics().clear();
    checkMode(workMode_);

    const auto& start = (*resource_)[0];
    const auto& middle = (*resource_)[1];
    const bool across = workMode_ == XLOOP;
    const Mirror endMirror = !mirrorEnd ? Mirror::None : across ? Mirror::LeftRight : Mirror::TopBottom;
    SkinPieces::fill(starter_->graphics(), start, start->width(), start->height(), Mirror::None, false);
    SkinPieces::fill(ender_->graphics(), end, end->width(), end->height(), endMirror, false);
    if (across) {
        // With width 100, start 20 and end 30, the middle gets 50 and the end piece sits at x =
        // 70. At width 40 the middle shrinks to 0 and the end piece stays at x = 20, reaching past
        // the width to 50.
        const double d = std::max(0.0, width_ - start->width() - end->width());
        SkinPieces::fill(looper_->graphics(), middle, d, middle->height(), Mirror::None, true);
        looper_->setX(start->width());
        looper_->setY(0);
        ender_->setX(start->width() + d);
        ender_->setY(0);
    } else {
        const double d = std::max(0.0, height_ - start->height() - end->height());
        SkinPieces::fill(looper_->graphics(), middle, middle->width(), d, Mirror::None, true);
        looper_->setX(0);
        looper_->setY(start->height());
        ender_->setX(0);
        ender_->setY(start->height() + d);
    }
    HxComponent::draw();
}

}  // namespace halvern::bitmapui
