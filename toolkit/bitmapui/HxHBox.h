#pragma once

#include <memory>

#include "toolkit/bitmapui/ChildResizeWatch.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace halvern::bitmapui {

// Stacks its children left to right with a gap, re-placing them at most once per frame
// tick after children are added, removed or resized while autoFly is on (an insertion at an
// index always re-places). Filled in code.
class HxHBox : public HxComponent {
public:
    HxHBox();
    ~HxHBox() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override;
    std::shared_ptr<platform::DisplayObject> addChildAt(std::shared_ptr<platform::DisplayObject> child, int index) override;
    std::shared_ptr<platform::DisplayObject> removeChild(const platform::DisplayObject& child) override;
    std::shared_ptr<platform::DisplayObject> removeChildAt(int index) override;
    double padding() const { return padding_; }
    void setPadding(double gap);
    // Editor: a placeholder child, once.
    void setEditorMode();

    bool autoFly = true;

protected:
    void draw() override;

private:
    double padding_ = 5;
    std::shared_ptr<platform::DisplayObject> editorBG_;
    ChildResizeWatch resizes_{[this] { schedule(); }};
    void schedule() {
        if (autoFly) invalidate();
    }
};

}  // namespace halvern::bitmapui
