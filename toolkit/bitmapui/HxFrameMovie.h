#pragma once

#include "toolkit/bitmapui/HxReel.h"

namespace halvern::bitmapui {

// The movie's twin: the same descriptor and playback, but its source path for export is
// only the one given to recordSrc, and it starts playing as soon as the sheet is there.
// It saves itself as an HxReel, which plays the same way.
class HxFrameMovie : public HxReel {
public:
    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }
    void setSrc(const std::string& path) override { loadDescriptor(path); }

protected:
    bool playsWithoutDescriptor() const override { return true; }
};

}  // namespace halvern::bitmapui
