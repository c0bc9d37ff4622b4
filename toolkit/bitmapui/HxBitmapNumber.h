#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/SkinLookup.h"

namespace platform {
class Bitmap;
}

namespace halvern::bitmapui {

// A number drawn with digit pictures cut from one strip of ten equal cells ("0" to "9"),
// aligned left, centred or right around the component's origin, optionally zero-padded to
// a fixed length, and optionally counting toward each new value. Characters other than
// the digits leave their place blank.
class HxBitmapNumber : public HxComponent {
public:
    static constexpr std::uint32_t LEFT = 0;
    static constexpr std::uint32_t CENTER = 1;
    static constexpr std::uint32_t RIGHT = 2;
    // The counting animation steps at most this often.
    static constexpr std::int64_t kStepMs = 30;

    HxBitmapNumber();
    ~HxBitmapNumber() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // Takes the strip from the atlas, or loads it (pooled) under the project path.
    void init(const std::string& res, const std::string& nameString = "");
    void initResName(const std::string& res, const std::string& nameString = "");
    const std::string& src() const { return src_; }

    const std::shared_ptr<platform::PixelBuffer>& bitmapData() const { return strip_; }
    void setBitmapData(std::shared_ptr<platform::PixelBuffer> strip);
    ResourceList makeResource(const platform::PixelBuffer& strip);

    // "" until a strip has arrived.
    const std::string& textValue() const { return textValue_; }
    void setTextValue(const std::string& value);
    void setKeepLength(std::uint32_t length);
    std::uint32_t keepLength() const { return keepLength_; }
    void initShower();
    void setAutoGrow(bool on) { autoAdd_ = on; }
    std::uint32_t align() const { return align_; }
    void setAlign(std::uint32_t align);
    std::uint32_t padding() const { return padding_; }
    void setPadding(std::uint32_t gap) { padding_ = gap; }
    // The number currently drawn (the animation's integer while counting).
    const std::string& rendered() const { return renderedText_; }
    bool counting() const { return tickListener_ != 0; }
    const std::shared_ptr<platform::Bitmap>& shower() const { return shower_; }

    double trueWidth() const override;
    double trueHeight() const override;
    void unsetup() override;

protected:
    void draw() override;

private:
    void onSkin(const SkinLookup::Skin& skin);
    int cellWidth() const;
    void replaceBuffer(std::uint32_t digits);
    void render(const std::string& value);
    void onTick();
    void stopTicks();

    std::string src_;         // $src
    std::string nameString_;  // $nameString
    std::map<char, std::shared_ptr<platform::PixelBuffer>> dict_;
    std::shared_ptr<platform::PixelBuffer> strip_;
    std::string numberString_ = "0123456789";
    std::uint32_t align_ = LEFT;
    std::string textValue_;
    std::string value_;
    std::string renderedText_;
    bool autoAdd_ = false;
    std::uint32_t keepLength_ = 0;
    double nowValue_ = 0;
    std::int32_t targetValue_ = 0;
    std::int64_t shownInteger_ = 0;
    std::shared_ptr<platform::Bitmap> shower_;
    std::size_t bufferDigits_ = 0;  // how many digits the number buffer was made for
    std::uint32_t padding_ = 0;
    std::int64_t lastRender_ = 0;
    platform::ListenerId tickListener_ = 0;
};

}  // namespace halvern::bitmapui
