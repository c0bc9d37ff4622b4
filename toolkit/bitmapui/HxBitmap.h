#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/SkinLookup.h"

namespace halvern::bitmapui {

// The toolkit's image: one picture from the atlas or a file, at its natural size, scaled
// by two zoom factors, or cropped to cover a fixed box. It can act as a simple button:
// dims on hover, shows a tip, runs a script on click and stays at a clicked opacity,
// optionally as the one clicked bitmap of a program-wide set.
// Sends "complete" when an image arrives and "change" after each draw.
class HxBitmap : public HxComponent {
public:
    static constexpr std::int32_t ZOOM_NO = 0;
    static constexpr std::int32_t ZOOM_AUTO = 1;
    static constexpr std::int32_t ZOOM_FIX = 2;

    HxBitmap();
    ~HxBitmap() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    void init(const std::string& res, const std::string& nameString = "");
    void setSrc(const std::string& res) { init(res, ""); }
    // Records the path (backslashes made "/") and namespace; loads nothing.
    void initResName(const std::string& res, const std::string& nameString = "");

    const std::shared_ptr<platform::PixelBuffer>& bitmapData() const { return bitmapdata_; }
    void setBitmapData(std::shared_ptr<platform::PixelBuffer> image);
    void setZoom(double value);
    double zoom() const { return zoomX_; }
    double zoomY() const { return zoomY_; }
    std::int32_t zoomMode() const { return zoomMode_; }
    void setZoomMode(std::uint32_t mode) { zoomMode_ = static_cast<std::int32_t>(mode); }

    bool beButton() const { return buttonMode_; }
    void setBeButton(bool on);
    const std::string& tip() const { return tip_; }
    void setTip(std::string tip) { tip_ = std::move(tip); }
    const std::string& script() const { return script_; }
    double defaultAlpha() const { return defaultAlpha_; }
    double clickAlpha() const { return clickAlpha_; }
    bool globalClick() const { return globalClick_; }
    const std::string& src() const { return src_; }
    const std::string& nameString() const { return nameString_; }

    // The bitmap clicked last among those with global click on; null when none.
    static std::shared_ptr<HxBitmap> globalClicker();

    std::shared_ptr<HxComponent> clone() const override;
    void unsetup() override;

protected:
    void draw() override;

private:
    void onSkin(const SkinLookup::Skin& skin);
    void drawCropped(const platform::PixelBuffer& image);
    void removeHover();
    void onOver();
    void onOut();
    void onClick();
    void setDefaultAlpha(double a);

    std::string src_;         // $src
    std::string nameString_;  // $nameString
    std::int32_t zoomMode_ = ZOOM_NO;
    double zoomX_ = std::numeric_limits<double>::quiet_NaN();
    double zoomY_ = std::numeric_limits<double>::quiet_NaN();
    std::string script_;  // $scrpit_String
    std::shared_ptr<platform::PixelBuffer> bitmapdata_;  // may be the atlas's: never released here
    bool buttonMode_ = false;
    double defaultAlpha_ = 1;
    double clickAlpha_ = 1;
    bool globalClick_ = false;
    std::string tip_;
    platform::ListenerId overListener_ = 0;
    platform::ListenerId outListener_ = 0;
    platform::ListenerId clickListener_ = 0;
};

}  // namespace halvern::bitmapui
