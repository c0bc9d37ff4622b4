#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/SkinLookup.h"
#include "toolkit/bitmapui/IHxContainer.h"

namespace halvern::bitmapui {

class ScaleBitmap;

// A nine-cell frame holding child components: two grid points cut the skin into three
// columns and three rows; the corners keep their pixels, edges and centre are tiled. The
// background is a ScaleBitmap, always the bottom child, re-rendered once per size.
class HxWindow : public HxComponent, public IHxContainer {
public:
    // Builds the background from the image and grid (when there is an image), then takes
    // w x h as both the designed and the logical size.
    explicit HxWindow(std::shared_ptr<platform::PixelBuffer> bmd = nullptr,
                      std::optional<platform::Rect> r = std::nullopt, std::uint32_t w = 0, std::uint32_t h = 0);
    ~HxWindow() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // Ignored once init has recorded a development path, unless develop is set.
    void initBg(const std::string& path, std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2,
                const std::string& nameString = "", bool develop = false);
    void init(const std::string& path, std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2,
              const std::string& nameString = "");
    // Records the path and the two points only.
    void initBgRes(const std::string& path, std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2,
                   const std::string& nameString = "");
    // Throws platform::Error when the grid does not fit the image (the old background is
    // gone by then).
    void setBG(const std::shared_ptr<platform::PixelBuffer>& bmd, const std::optional<platform::Rect>& r);
    void setSize(std::uint32_t w, std::uint32_t h) override;

    std::uint32_t origWidth() const { return origWidth_; }
    void setOrigWidth(std::uint32_t w) { origWidth_ = w; }
    std::uint32_t origHeight() const { return origHeight_; }
    void setOrigHeight(std::uint32_t h) { origHeight_ = h; }
    const std::optional<platform::Point>& leftupPoint() const { return leftup_; }
    void setLeftupPoint(std::optional<platform::Point> p) { leftup_ = p; }
    const std::optional<platform::Point>& rightdownPoitn() const { return rightdown_; }
    void setRightdownPoitn(std::optional<platform::Point> p) { rightdown_ = p; }
    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    // The grid handed to the background; none while a point is missing.
    std::optional<platform::Rect> gridRect() const;
    // Smallest logical size; zero or negative is no limit.
    std::int32_t minWidth() const;
    std::int32_t minHeight() const;
    const std::shared_ptr<ScaleBitmap>& background() const { return bg_; }

    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override;
    void unsetup() override;

private:
    void onSkin(const SkinLookup::Skin& skin);
    void setPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2);

    std::shared_ptr<ScaleBitmap> bg_;
    std::optional<platform::Point> leftup_;
    std::optional<platform::Point> rightdown_;
    std::uint32_t origWidth_ = 0;
    std::uint32_t origHeight_ = 0;
    std::string path_;
    std::string developPath_;
};

}  // namespace halvern::bitmapui
