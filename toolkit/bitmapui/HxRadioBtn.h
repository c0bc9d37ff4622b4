#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/bitmapui/HxButton.h"

namespace halvern::bitmapui {

// A button that stays selected. Radio buttons sharing a group name exclude each other, and a
// selected member is not cleared by clicking it again; without a group it toggles like a
// check box. Groups are program-wide, so members may sit in different containers or come
// from different documents. The label stands right of the box.
class HxRadioBtn : public HxButton {
public:
    static constexpr std::uint32_t TYPEID = 1;

    explicit HxRadioBtn(std::optional<ResourceList> resource = std::nullopt, Slot callback = nullptr,
                        const std::string& lab = "", bool selected = false);
    ~HxRadioBtn() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    static ResourceList makeResource(const platform::PixelBuffer& b) { return HxButton::makeResource(b, 4); }

    bool selected() const { return selected_; }
    void setSelected(bool on);
    const std::string& groupName() const { return groupName_; }
    void setGroupName(const std::string& name);

    // The members of a group (empty when there is none).
    static std::vector<std::shared_ptr<HxRadioBtn>> group(const std::string& name);
    static bool hasGroup(const std::string& name);
    static void disposeLib(const std::string& res);
    static void clearGroup(const std::string& gname);
    static void relaseGroup(const std::string& gname);

    // Its release, unless it is a selected member of a group (which a release leaves as it is).
    bool takesClick(const platform::Event& e) const override;
    std::shared_ptr<HxComponent> clone() const override;
    void unsetup() override;

protected:
    void draw() override;
    void onPointer(platform::Event& e) override;
    void handle(const std::string& type, platform::Event& e) override;
    void autoLableSize() override;

private:
    void updateFace();
    void leaveGroup();

    std::string groupName_;
    bool selected_ = false;
};

}  // namespace halvern::bitmapui
