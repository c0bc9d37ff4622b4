#pragma once

#include <memory>

#include "toolkit/bitmapui/ChildResizeWatch.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/IHxContainer.h"

namespace halvern::bitmapui {

// Stacks its children top to bottom with a gap, re-placing them at most once per frame
// tick after children are added, removed or resized. Filled in code.
class HxVBox : public HxComponent, public IHxContainer {
public:
    HxVBox();
    ~HxVBox() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override;
    std::shared_ptr<platform::DisplayObject> removeChild(const platform::DisplayObject& child) override;
    std::shared_ptr<platform::DisplayObject> removeChildAt(int index) override;
    double padding() const { return padding_; }
    void setPadding(double gap);
    // Editor: a placeholder child, once.
    void setEditorMode();

protected:
    void draw() override;

private:
    double padding_ = 5;
    std::shared_ptr<platform::DisplayObject> editorBG_;
    ChildResizeWatch resizes_{[this] { invalidate(); }};
};

}  // namespace halvern::bitmapui
