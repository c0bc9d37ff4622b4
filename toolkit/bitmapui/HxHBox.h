#pragma once

#include <memory>

#include "toolkit/bitmapui/LineBox.h"

namespace halvern::bitmapui {

// Lines its children up left to right with a gap, re-placing them at most once per frame
// tick after children are added, removed or resized while autoFly is on; an insertion at
// an index always re-places. Filled in code.
class HxHBox : public LineBox {
public:
    HxHBox();
    ~HxHBox() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    std::shared_ptr<platform::DisplayObject> addChildAt(std::shared_ptr<platform::DisplayObject> child, int index) override;

    bool autoFly = true;

protected:
    bool autoPlace() const override { return autoFly; }
};

}  // namespace halvern::bitmapui
