#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/bitmapui/HxComponent.h"

namespace platform {
class Bitmap;
class Shape;
}  // namespace platform

namespace halvern::bitmapui {

// A movie: equally spaced frames of one sheet image, described by a JSON descriptor
// (FrameWidth, FrameHeight, Frame, Time and, optionally, uv with each frame's own size).
// Frame k is cut at (k x FrameWidth, 0). Plays on frame ticks from the moment both the
// descriptor and the sheet are there. Sends "complete" when the sheet has been taken and
// "change" after each redraw.
class HxReel : public HxComponent {
public:
    HxReel();
    ~HxReel() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // Loads path + ".json", then path + ".png" (both pooled).
    virtual void setSrc(const std::string& path);
    // Hands over a sheet as if it had just been loaded.
    void setMovie(const std::shared_ptr<platform::Bitmap>& sheet);
    void setupResAndJson(std::shared_ptr<platform::PixelBuffer> sheet, const std::string& json);
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    // The path recorded for export.
    void recordSrc(const std::string& path) { src_ = path; }
    const std::string& recordedSrc() const { return src_; }
    void setEditorMode();

    int currentFrame() const { return shownFrame_; }
    bool playing() const { return tickListener_ != 0; }
    const std::shared_ptr<platform::Bitmap>& shower() const { return shower_; }
    const std::shared_ptr<platform::Shape>& editorHandle() const { return handle_; }
    void unsetup() override;

protected:
    void draw() override;
    // Called once the sheet is there: HxReel plays only when it has a descriptor.
    virtual bool playsWithoutDescriptor() const { return false; }
    void loadDescriptor(const std::string& path);

private:
    void onDescriptor(const platform::Value& text);
    void onSheet(const std::shared_ptr<platform::PixelBuffer>& sheet);
    void onTick();
    void showFrame(int frame);
    void stop();

    std::string src_;  // $src
    double zoom_ = 1;  // $zoom
    std::string loadingPath_;
    std::shared_ptr<platform::PixelBuffer> sheet_;
    std::string json_;
    int frameWidth_ = 0, frameHeight_ = 0;
    int frames_ = 0;
    double frameTime_ = 0;
    std::vector<std::pair<int, int>> uvSizes_;  // width and height of each frame; empty without uv
    double frameCount_ = 0;                     // frame times counted at the last step
    int shownFrame_ = 0;
    std::int64_t cycleStart_ = 0;
    std::shared_ptr<platform::Bitmap> shower_;
    std::shared_ptr<platform::Shape> handle_;
    platform::ListenerId tickListener_ = 0;
};

}  // namespace halvern::bitmapui
