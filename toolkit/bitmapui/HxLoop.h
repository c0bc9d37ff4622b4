#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/bitmapui/LoopBar.h"
#include "toolkit/bitmapui/SkinLookup.h"

namespace halvern::bitmapui {

// An asymmetric bar along one axis: start piece, tiled middle and end piece, all three
// taken from the skin.
class HxLoop : public LoopBar {
public:
    explicit HxLoop(std::optional<ResourceList> resource = std::nullopt, std::uint32_t cutSize1 = 0,
                    std::uint32_t cutSize2 = 0, std::uint32_t workmode = XLOOP);

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // Start, middle, end; none when a piece would be empty. Throws for a bad mode.
    static std::optional<ResourceList> makeResource(const platform::PixelBuffer& b, std::uint32_t mirrosize1,
                                                    std::uint32_t mirrosize2, std::uint32_t workmode = XLOOP);
    void init(const std::string& file, std::uint32_t cutsize1, std::uint32_t cutsize2, std::uint32_t workMode,
              const std::string& nameString = "");
    std::uint32_t cutSize1() const { return cutSize1_; }
    std::uint32_t cutSize2() const { return cutSize2_; }

    std::shared_ptr<HxComponent> clone() const override;

protected:
    void draw() override;

private:
    void onSkin(const SkinLookup::Skin& skin);

    std::uint32_t cutSize1_ = 0;  // $cutSize1
    std::uint32_t cutSize2_ = 0;  // $cutSize2
};

}  // namespace halvern::bitmapui
