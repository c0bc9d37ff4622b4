#pragma once

#include <memory>
#include <vector>

#include "platform/display/DrawingContainer.h"

namespace platform {
class Bitmap;
class PixelBuffer;
}  // namespace platform

namespace upgrade_screen {

// A progress bar made of a sequence of pictures numbered from 1: showing picture n draws
// the bar at n percent. Before any picture (or at 0) only the empty track shows.
class LoadBar : public platform::DrawingContainer {
public:
    explicit LoadBar(std::vector<std::shared_ptr<platform::PixelBuffer>> pictures);

    // Shows picture n and stays on it; n is kept within 0..totalFrames().
    void gotoAndStop(int n);
    int currentFrame() const { return current_; }
    int totalFrames() const { return static_cast<int>(pictures_.size()); }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    std::vector<std::shared_ptr<platform::PixelBuffer>> pictures_;
    std::shared_ptr<platform::Bitmap> view_;
    int current_ = 0;
};

}  // namespace upgrade_screen
