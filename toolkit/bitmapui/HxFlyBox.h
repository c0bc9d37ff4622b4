#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/bitmapui/ChildResizeWatch.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace platform {
class Shape;
class Timer;
}  // namespace platform

namespace halvern::bitmapui {

// Flows its children into rows no wider than the maximum width, optionally centred on
// where it was placed. After children are added or removed it stays hidden for 500 ms and
// then places them once, so a burst of changes is never seen half done; a child's resize
// re-places at once.
class HxFlyBox : public HxComponent {
public:
    static constexpr std::uint32_t LEFT = 0;
    static constexpr std::uint32_t CENTER = 1;
    static constexpr std::int64_t kSettleMs = 500;

    explicit HxFlyBox(std::uint32_t w = 0, std::uint32_t mode = LEFT);
    ~HxFlyBox() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override;
    std::shared_ptr<platform::DisplayObject> removeChild(const platform::DisplayObject& child) override;
    std::shared_ptr<platform::DisplayObject> removeChildAt(int index) override;

    std::uint32_t paddingx() const { return paddingx_; }
    void setPaddingx(std::uint32_t gap);
    std::uint32_t paddingy() const { return paddingy_; }
    void setPaddingy(std::uint32_t gap);
    std::uint32_t maxWidth() const { return maxWidth_; }
    void setMaxWidth(std::uint32_t w);
    void setMode(std::uint32_t mode);
    void setX(double x) override;
    double width() const override { return maxWidth_; }
    double height() const override { return trueHeight(); }
    bool settling() const;

    virtual void setEditorMode();
    void unsetup() override;

private:
    void place();
    void startWaiter();
    void drawPlaceholder(std::uint32_t rowY);

    std::uint32_t maxWidth_;
    std::uint32_t usedWidth_ = 0;
    std::uint32_t usedHeight_ = 0;
    std::uint32_t paddingx_ = 5;
    std::uint32_t paddingy_ = 5;
    std::uint32_t align_;
    double zerox_ = 0;
    std::unique_ptr<platform::Timer> waiter_;
    std::shared_ptr<platform::Shape> editorBG_;
    ChildResizeWatch resizes_{[this] { place(); }, [this] { startWaiter(); }};
};

}  // namespace halvern::bitmapui
