#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/XmlElement.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/utils/UVData.h"

namespace platform {
class Bitmap;
}

namespace halvern::bitmapui {

// A character: a sheet with one row of frames per facing direction, read from a character
// file (CharacterFile), with per-frame offsets (uv), rows that also get mirrored copies,
// and the eight compass directions mapped to the rows the sheet has. Animates on frame
// ticks while staticFrame is -1 and stands on that frame otherwise.
class HxCharacter : public HxComponent {
public:
    using Row = std::vector<std::shared_ptr<platform::PixelBuffer>>;
    using Library = std::vector<Row>;
    // What a character plays: its descriptor and its frames, row by row.
    struct Source {
        platform::XmlElement xml;
        Library list;
    };

    static constexpr std::uint32_t DRIVER_1 = 0;
    static constexpr std::uint32_t DRIVER_4 = 1;
    static constexpr std::uint32_t DRIVER_5 = 2;
    static constexpr std::uint32_t DRIVER_8 = 3;

    HxCharacter();
    ~HxCharacter() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // Loads a character file (raw bytes, not pooled).
    void changeFile(const std::string& path);
    void setPath(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }
    // Null: logs that the character could not be loaded.
    void setSource(const Source* source);
    // The frames of the sheet, row by row, followed by the mirrored copies of the rows that
    // MirrorDir names; empty when the descriptor's sizes cannot be cut.
    static Library cutFrames(const platform::XmlElement& descriptor, const platform::PixelBuffer& sheet);

    std::int32_t defaultDir() const { return defaultDir_; }
    void setDefaultDir(std::int32_t direction);
    std::int32_t staticFrame() const { return staticFrame_; }
    void setStaticFrame(std::int32_t frame);
    std::int32_t totalFrame() const { return totalFrame_; }
    std::uint32_t driverMode() const { return driverMode_; }
    std::int32_t renderDirection() const;
    std::int32_t nowFrame() const { return nowFrame_; }
    bool animating() const { return tickListener_ != 0; }
    const std::shared_ptr<platform::Bitmap>& bmd() const { return bmd_; }
    void unsetup() override;

private:
    void onBytes(const platform::Value& bytes);
    void selectRow();
    void showFrame(std::int32_t frame);
    void place();
    void onTick();
    void subscribe();
    void unsubscribe();

    std::string path_;
    Library lib_;
    const Row* list_ = nullptr;
    double playSpeed_ = 0;
    std::int64_t time_ = 0;
    std::int64_t frame_ = 0;
    std::int32_t nowFrame_ = 0;
    std::int32_t totalFrame_ = 0;
    std::int32_t direction_ = 0;
    std::uint32_t driverMode_ = DRIVER_1;
    std::vector<utils::UVData> uvList_;
    bool hasUvList_ = false;
    std::int32_t defaultDir_ = 0;
    std::int32_t staticFrame_ = -1;
    std::int64_t lastRender_ = 0;
    std::shared_ptr<platform::Bitmap> bmd_;
    platform::ListenerId tickListener_ = 0;
};

}  // namespace halvern::bitmapui
