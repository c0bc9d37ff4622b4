#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/IClearVirtualBackground.h"
#include "toolkit/bitmapui/IHxContainer.h"

namespace platform {
class Bitmap;
class Shape;
}  // namespace platform

namespace halvern::bitmapui {

class HxMirrorBox;
class HxText;

// A fixed-size frame for one picture loaded from a URL: the picture is scaled into an
// inner buffer made once, over an optional skinned background that can be highlighted as
// selected, with an optional counter in the lower right corner and a click handler.
class HxImageBox : public HxComponent, public IHxContainer, public IClearVirtualBackground {
public:
    using Callback = std::function<void(HxImageBox&)>;
    // Shown in place of a picture that could not be loaded.
    static constexpr int kFailedSide = 60;

    explicit HxImageBox(Callback callback = nullptr, std::uint32_t w = 60, std::uint32_t h = 60, bool isAlpha = false);
    ~HxImageBox() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // "" hides the picture; any other URL is loaded (not pooled) and drawn when it arrives.
    void setLogo(const std::string& url);
    const std::string& url() const { return url_; }
    // "" makes a pending load be ignored; loads nothing.
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::shared_ptr<platform::PixelBuffer>& logoData() const { return bitmapData_; }
    void setLogoData(const std::shared_ptr<platform::PixelBuffer>& picture);
    bool hasLogoData() const { return hasLogoData_; }
    const std::shared_ptr<platform::Bitmap>& logoImg() const { return b_; }
    void disposeLogoData();
    std::uint32_t padding() const { return padding_; }
    void setPadding(std::uint32_t padding) { padding_ = padding; }
    bool showNum() const { return showNum_; }
    void setShowNum(bool on);
    std::uint32_t num() const { return itemNum_; }
    void setNum(std::uint32_t n);
    const std::shared_ptr<HxText>& numShower() const { return numShower_; }
    bool selected() const;
    void setSelected(bool on);
    bool hasSkin() const { return bgBox_ != nullptr; }
    const std::shared_ptr<HxMirrorBox>& bgBox() const { return bgBox_; }
    std::int32_t id() const { return id_; }
    void setId(std::int32_t id) { id_ = id; }
    std::int32_t bgShapeFlg() const { return bgShapeFlg_; }
    void setBgShapeFlg(std::int32_t flag) { bgShapeFlg_ = flag; }
    const std::shared_ptr<platform::Shape>& bgShape() const { return bgShape_; }

    void setSize(std::uint32_t w, std::uint32_t h) override;
    // A mirror box added becomes the background, replacing the previous one.
    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override;
    void setEditorMode();
    void clearVirtualBackground() override;

    std::shared_ptr<HxComponent> clone() const override;
    void unsetup() override;

protected:
    void draw() override;

private:
    void onPicture(std::shared_ptr<platform::PixelBuffer> picture);
    void buildCounter();
    void drawPlaceholder(double w, double h);
    void removeView();
    std::shared_ptr<HxMirrorBox> backgroundChild() const;

    Callback callback_;
    std::shared_ptr<platform::PixelBuffer> bitmapData_;
    std::uint32_t padding_ = 2;
    bool showNum_ = false;
    std::shared_ptr<HxText> numShower_;
    std::uint32_t itemNum_ = 0;
    bool isAlpha_;
    std::string url_;
    std::string demourl_;
    std::shared_ptr<platform::Bitmap> b_;
    std::shared_ptr<HxMirrorBox> bgBox_;
    std::int32_t id_ = 0;
    std::int32_t bgShapeFlg_ = 0;
    bool hasLogoData_ = false;
    std::shared_ptr<platform::Shape> bgShape_;
    platform::ListenerId clickListener_ = 0;
};

}  // namespace halvern::bitmapui
