#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Matrix.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/SkinLookup.h"
#include "toolkit/bitmapui/IHxContainer.h"

namespace platform {
class Shape;
}

namespace halvern::bitmapui {

// A symmetric frame from the top-left quarter of one: the skin holds a corner, the top
// edge, the left edge and the centre; the other corners and edges are those pieces
// mirrored. Pieces are cut once per skin; a resize only refills nine shapes, which lie
// below every other child.
class HxMirrorBox : public HxComponent, public IHxContainer {
public:
    static constexpr std::uint32_t TYPEID = 2;

    explicit HxMirrorBox(std::optional<ResourceList> res = std::nullopt, std::uint32_t w = 0, std::uint32_t h = 0);
    ~HxMirrorBox() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // Corner, Top, Left, Bg; none when a cut value reaches the image's side (or is 0).
    static std::optional<ResourceList> makeResource(const platform::PixelBuffer& b, std::uint32_t cutX,
                                                    std::uint32_t cutY);
    void init(const std::string& res, std::uint32_t cutx, std::uint32_t cuty, const std::string& nameString = "");
    void setSize(std::uint32_t w, std::uint32_t h) override;
    std::uint32_t cutX() const { return cutx_; }
    std::uint32_t cutY() const { return cuty_; }
    // Prepares a mask shape filled with the image; it is kept, not shown or applied.
    void setMask(const std::shared_ptr<platform::PixelBuffer>& b, double alpha = 1,
                 const std::optional<platform::Matrix>& m = std::nullopt);
    const std::shared_ptr<platform::Shape>& maskShape() const { return mask_; }

    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override;
    std::shared_ptr<HxComponent> clone() const override;
    void unsetup() override;

protected:
    // Piece indices.
    static constexpr std::size_t Corner = 0, Top = 1, Left = 2, Bg = 3;
    void draw() override;

private:
    void onSkin(const SkinLookup::Skin& skin);
    void createShapes();

    std::uint32_t cutx_ = 0;  // $cutx
    std::uint32_t cuty_ = 0;  // $cuty
    // _corner_0.._3, _border_0.._3, _bg
    std::array<std::shared_ptr<platform::Shape>, 4> corners_;
    std::array<std::shared_ptr<platform::Shape>, 4> borders_;
    std::shared_ptr<platform::Shape> bg_;
    std::shared_ptr<platform::Shape> mask_;
};

}  // namespace halvern::bitmapui
