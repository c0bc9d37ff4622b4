#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/bitmapui/ChildResizeWatch.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace halvern::bitmapui {

// What the vertical and horizontal boxes share: children placed one after another along
// one axis with a gap, re-placed at most once per frame tick after a child is added,
// removed or resized (while autoPlace holds), and the box's size from the last placing.
class LineBox : public HxComponent {
public:
    ~LineBox() override;

    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override;
    std::shared_ptr<platform::DisplayObject> removeChild(const platform::DisplayObject& child) override;
    std::shared_ptr<platform::DisplayObject> removeChildAt(int index) override;
    double padding() const { return padding_; }
    void setPadding(double gap);
    // Editor: a placeholder child, once.
    void setEditorMode();

protected:
    LineBox(bool vertical, std::uint32_t placeholderFill);
    void draw() override;
    virtual bool autoPlace() const { return true; }
    void watch(const std::shared_ptr<platform::DisplayObject>& child) { resizes_.watch(child); }

private:
    void schedule();

    bool vertical_;
    std::uint32_t placeholderFill_;
    double padding_ = 5;
    std::shared_ptr<platform::DisplayObject> editorBG_;
    ChildResizeWatch resizes_{[this] { schedule(); }, [this] { schedule(); }};
};

}  // namespace halvern::bitmapui
