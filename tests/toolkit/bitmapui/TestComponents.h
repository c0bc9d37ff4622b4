#pragma once

#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/IHxContainer.h"
#include "toolkit/ui/IProBindingSupport.h"

namespace halvern::bitmapui::testing {

// A skinned component declared the way the component classes declare theirs: a label
// (public member), a skin path in data, an editor-only note, a listener looked up on the
// host container, and a size step.
class TestWidget : public HxComponent, public ui::IProBindingSupport {
public:
    void update() override { ++updates; }
    int updates = 0;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    std::string label;
    std::string listenerName;
    platform::Value callback;
    std::string atlasNamespace;  // the document's nameString, as skinned components get it
    bool editorMode = false;     // built without a container
    int draws = 0;

    using HxComponent::invalidate;
    using HxComponent::runScript;

protected:
    void draw() override {
        ++draws;
        HxComponent::draw();
    }

private:
    std::string note_;  // editor-only ($note)
};

// A component holding child elements.
class TestPanel : public HxComponent, public IHxContainer {
public:
    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override {
        return HxComponent::addChild(std::move(child));
    }
    int added = 0;
};

// A class that forgets to declare its name.
class NamelessComponent : public HxComponent {};

// Binds the test elements into the reader's dispatch table (once per process).
void registerTestElements();

}  // namespace halvern::bitmapui::testing
