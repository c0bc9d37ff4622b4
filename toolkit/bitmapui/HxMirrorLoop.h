#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/bitmapui/LoopBar.h"
#include "toolkit/bitmapui/SkinLookup.h"

namespace halvern::bitmapui {

// A symmetric bar along one axis: an end cap, a tiled middle, and the cap mirrored at the
// other end. The bar is never drawn shorter than its two caps.
class HxMirrorLoop : public LoopBar {
public:
    static constexpr std::uint32_t TYPEID = 3;

    explicit HxMirrorLoop(std::optional<ResourceList> resource = std::nullopt, std::uint32_t cutSize = 0,
                          std::uint32_t workmode = XLOOP);

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // Cap and middle; none when the cut leaves no cap or no middle. Throws for a bad mode.
    static std::optional<ResourceList> makeResource(const platform::PixelBuffer& b, std::uint32_t mirrosize,
                                                    std::uint32_t workmode = XLOOP);
    void init(const std::string& file, std::uint32_t cutsize, std::uint32_t workMode, const std::string& nameString = "");
    std::uint32_t cutSize() const { return cutSize_; }

    std::shared_ptr<HxComponent> clone() const override;

protected:
    void draw() override;

private:
    void onSkin(const SkinLookup::Skin& skin);

    std::uint32_t cutSize_ = 0;  // $cutSize
};

}  // namespace halvern::bitmapui
