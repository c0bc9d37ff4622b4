#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/bitmapui/HxFlyBox.h"
#include "toolkit/bitmapui/IClearVirtualBackground.h"
#include "toolkit/bitmapui/IHxContainer.h"

namespace halvern::bitmapui {

// A flow box of buttons only, remembering which of them was clicked last and sending
// "change" when that changes. It hears of each click in the capture phase, before the
// button stops the notification at itself, and asks the button whether it takes it: a
// press on a button released elsewhere is no click, and a touch button's click is the end
// of its touch.
class HxButtonGroup : public HxFlyBox, public IClearVirtualBackground, public IHxContainer {
public:
    explicit HxButtonGroup(std::uint32_t w = 0);
    ~HxButtonGroup() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // A child that is not a button is refused (logged; nothing returned).
    std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) override;
    void addItem(const std::shared_ptr<platform::DisplayObject>& item);
    void removeItem(const platform::DisplayObject& item);
    const std::vector<std::shared_ptr<HxComponent>>& items() const { return items_; }
    std::uint32_t itemNum() const { return static_cast<std::uint32_t>(items_.size()); }
    void setItemNum(std::uint32_t n) { storedItemNum_ = n; }
    std::int32_t getSelectedID() const;
    bool hasDefaultSelected = true;

    void setEditorMode() override;
    void createBgShape(double w = 500, double h = 60);
    void clearVirtualBackground() override;
    std::int32_t bgShapeFlg() const { return bgShapeFlg_; }
    void setBgShapeFlg(std::int32_t flag) { bgShapeFlg_ = flag; }

    void unsetup() override;

private:
    void onCaptured(platform::Event& e);

    std::vector<std::shared_ptr<HxComponent>> items_;
    std::weak_ptr<HxComponent> lastSelected_;
    std::uint32_t storedItemNum_ = 0;
    std::int32_t bgShapeFlg_ = 0;
    std::vector<platform::ListenerId> clickListeners_;
};

}  // namespace halvern::bitmapui
