#pragma once

#include <memory>

#include "toolkit/bitmapui/IHxContainer.h"
#include "toolkit/bitmapui/LineBox.h"

namespace halvern::bitmapui {

// Stacks its children top to bottom with a gap, re-placing them at most once per frame
// tick after children are added, removed or resized. Filled in code.
class HxVBox : public LineBox, public IHxContainer {
public:
    HxVBox();
    ~HxVBox() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override {
        return LineBox::addChild(std::move(child));
    }
};

}  // namespace halvern::bitmapui
