#pragma once

#include <string>
#include <vector>

#include "platform/display/DrawingContainer.h"

namespace hx_layout {

// The host container a previewed layout is built into: the members a layout's root looks
// for (_realWidth, _realHeight, _drag_switch, _flyX, _flyY, _autoFix, drawBg), plus the
// fields and handler members named on the command line. A handler logs its name when
// called, so a designer sees which button reached which handler.
class LayoutHost : public platform::DrawingContainer {
public:
    LayoutHost(int width, int height);

    void addField(const std::string& name);
    void addHandler(const std::string& name);
    // The background picture: from the atlas registry when a namespace there has it,
    // otherwise loaded through the step loader; tiled over the host's real size.
    void drawBg(const std::string& path);

    int realWidth() const { return realWidth_; }
    int realHeight() const { return realHeight_; }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }
    bool dynamic() const override { return true; }

private:
    void fillBackground(const std::shared_ptr<platform::PixelBuffer>& picture);

    int realWidth_;
    int realHeight_;
    bool dragSwitch_ = false;
    double flyX_ = 0;
    double flyY_ = 0;
    bool autoFix_ = false;
};

}  // namespace hx_layout
