#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/bitmapui/HxText.h"

namespace platform {
class Bitmap;
}

namespace halvern::bitmapui {

// A text with a hover highlight and a left icon: the row of lists. It exports itself as an
// HxText element.
class HxHoverText : public HxText {
public:
    explicit HxHoverText(const std::string& text = "", std::int32_t fontcolor = -1, std::int32_t bgcolor = -1,
                         std::int32_t border = -1, std::uint32_t size = 12);
    ~HxHoverText() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    void setHover(std::uint32_t color, double alpha);
    void hover(std::int64_t color = -1);
    void unhover();
    bool isHover() const { return hovered_; }
    // Shows the bitmap's pixels in the text's own icon view, centred in the left padding.
    void setLeftIcon(const platform::Bitmap& icon);
    void setRightIcon(const platform::Bitmap&) {}
    const std::shared_ptr<platform::Bitmap>& leftIcon() const { return icon_; }

    void setLeftPadding(std::uint32_t padding) override;
    void setSize(std::uint32_t w, std::uint32_t h) override;
    void autoGrow() override;

private:
    void fillHoverRect(std::uint32_t color, double alpha);
    void centreIconX();
    void centreIconY();

    std::uint32_t hoverColor_ = 0;
    double hoverAlpha_ = 1;
    bool hoverEnabled_ = false;
    bool hovered_ = false;
    std::shared_ptr<platform::Bitmap> icon_;
};

}  // namespace halvern::bitmapui
