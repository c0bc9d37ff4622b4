#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Subscription.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/SkinLookup.h"

namespace halvern::bitmapui {

class HxButton;
class HxList;
class HxMirrorBox;
class HxMirrorLoop;
class HxText;

// A drop-down selector: a skinned bar with a button at its right end and a caption, and a
// skinned panel holding a list that the button opens. The click that chooses a row closes
// the panel, shows the row's label on the bar and reports it to the change callback; a
// click elsewhere closes it and reports the current choice again.
// Listeners added to the selecter (outside the layout editor) listen to its list, so users
// receive the list's "select" and "change" notifications; display-list and frame
// notifications stay the selecter's own.
class HxSelecter : public HxComponent {
public:
    static constexpr const char* CHANGE = "changeComplete";
    using ChangeCallback = std::function<void(const std::string& lable)>;

    // Button frames, the bar strip's two pieces, the panel's four pieces.
    explicit HxSelecter(std::optional<ResourceList> btnRes = std::nullopt,
                        std::optional<ResourceList> bgRes = std::nullopt,
                        std::optional<ResourceList> contBg = std::nullopt);
    ~HxSelecter() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // res: the bar-and-button file (bar above, button below) and the panel file.
    void init(const std::array<std::string, 2>& res, std::uint32_t cutsize, std::uint32_t cutx, std::uint32_t cuty);
    void setupFromBitmapdata(const platform::PixelBuffer& mainRes, const platform::PixelBuffer& bgRes,
                             std::uint32_t cutsize, std::uint32_t cutx, std::uint32_t cuty);
    void setFormat(std::uint32_t blockH, std::int64_t textColor, std::int64_t hoverColor, double hoverAlpha,
                   std::uint32_t textSize = 12);
    void setLableFormat(std::uint32_t textColor, std::uint32_t fontSize, double posx, double posy);
    void addStuff(const platform::Value& lable, const platform::Value& data);
    void clearStuff();
    platform::Value value() const;
    std::string lable() const;
    const ChangeCallback& callBack() const { return onChange_; }
    void setCallBack(ChangeCallback callback) { onChange_ = std::move(callback); }
    void setPath(const std::array<std::string, 2>& paths) { resList_ = paths; }

    bool isOpen() const;
    const std::shared_ptr<HxList>& list() const { return content_; }
    const std::shared_ptr<HxButton>& button() const { return btn_; }
    const std::shared_ptr<HxText>& caption() const { return nowLable_; }
    const std::shared_ptr<HxMirrorBox>& panel() const { return contentBg_; }

    platform::ListenerId addEventListener(std::string type, Listener listener, bool useCapture = false,
                                          int priority = 0) override;
    bool removeEventListener(platform::ListenerId id) override;
    void unsetup() override;

protected:
    void draw() override;

private:
    void onBarSkin(const SkinLookup::Skin& skin);
    void onPanelSkin(const SkinLookup::Skin& skin);
    void takeBarImage(const platform::PixelBuffer& image);
    void takePanelImage(const platform::PixelBuffer& image);
    bool hasResources() const;
    void replaceBar();
    void replaceButton();
    void replacePanel();
    void open(platform::Event& click);
    void onStageClick(platform::Event& e);
    void close();

    std::optional<ResourceList> btnRes_;
    std::optional<ResourceList> bgRes_;
    std::uint32_t cutsize_ = 0;
    std::uint32_t cutx_ = 0;
    std::uint32_t cuty_ = 0;
    std::shared_ptr<HxMirrorLoop> bg_;
    std::shared_ptr<HxButton> btn_;
    std::shared_ptr<HxMirrorBox> contentBg_;
    std::shared_ptr<HxList> content_;
    std::shared_ptr<HxText> nowLable_;
    std::array<std::string, 2> resList_;
    ChangeCallback onChange_;
    platform::Subscription stageClick_;
};

}  // namespace halvern::bitmapui
