#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/gfx/Point.h"
#include "toolkit/bitmapui/ElementSteps.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace platform {
class Bitmap;
}

namespace halvern::bitmapui {

class HxBitmap;
class HxText;

// The push button: one skin cut side by side into frames (normal, hover, pressed,
// disabled), stretched along one axis by repeating one pixel column or row of every frame,
// with an optional label and icon, sounds on hover and press, a hover tip, and a click
// callback and script. Works with pointer or touch notifications. The button is the target
// of all of them; its body, label and icon never are.
class HxButton : public HxComponent {
public:
    using Slot = std::function<void(platform::Event&)>;

    static constexpr std::uint32_t TYPEID = 1;
    static constexpr std::uint32_t XLOOP = 0;
    static constexpr std::uint32_t YLOOP = 1;
    static constexpr std::uint32_t MOUSE_MODE = 0;
    static constexpr std::uint32_t TOUCH_MODE = 1;

    explicit HxButton(std::optional<ResourceList> resource = std::nullopt, Slot callback = nullptr,
                      std::uint32_t mode = MOUSE_MODE);
    ~HxButton() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // Frames of floor(W / type) x H, side by side; columns past type frames are ignored.
    static ResourceList makeResource(const platform::PixelBuffer& b, std::uint32_t type = 4);

    // --- skin
    void init(const std::string& res, const std::string& nameString = "",
              std::function<void(HxButton&)> drawed = nullptr);
    void initRes(const std::string& res) { data = res; }
    void setup(ResourceList resource) override;
    void setSize(std::uint32_t w, std::uint32_t h) override;
    void resetResAdv(std::uint32_t size);
    std::uint32_t type() const { return type_; }
    void setType(std::uint32_t type);
    const std::shared_ptr<platform::PixelBuffer>& bitmapData() const { return bitmapData_; }
    void setBitmapData(std::shared_ptr<platform::PixelBuffer> b) { bitmapData_ = std::move(b); }
    std::uint32_t cutX() const { return cutX_; }
    std::uint32_t cutY() const { return cutY_; }
    void setCut(std::uint32_t x, std::uint32_t y) { cutX_ = x, cutY_ = y; }
    // The frame index the body shows (0 normal .. 3 disabled), -1 before there are frames.
    int shownFrame() const { return shownFrame_; }
    // The state the button is in (0 normal .. 3 disabled), also where the skin has no
    // frame for it; -1 before there are frames.
    int state() const { return state_; }
    const std::shared_ptr<platform::Bitmap>& body() const { return body_; }

    // --- state and input
    bool enabled() const;
    void setEnabled(bool on);
    void changeMode(std::uint32_t mode);
    std::uint32_t workMode() const { return workMode_; }
    void setCallback(Slot callback) { onClick_ = std::move(callback); }
    const std::string& script() const { return script_; }
    void setScript(std::string script) { script_ = std::move(script); }
    void setOverTip(std::string tip) { overTip_ = std::move(tip); }
    void setSounds(std::string over, std::string down) { soundOver_ = std::move(over), soundDown_ = std::move(down); }
    void setEditorMode(bool on) { editorMode_ = on; }
    // Whether this notification, reaching the button now, is taken as its click (the click
    // slot is called for it): what a button group records.
    virtual bool takesClick(const platform::Event& e) const;

    // Once the input mode is set, a listener for one of its five notifications takes that
    // notification's slot (replacing the earlier one); anything else is an ordinary listener.
    platform::ListenerId addEventListener(std::string type, Listener listener, bool useCapture = false,
                                          int priority = 0) override;
    bool hasEventListener(std::string_view type) const override;

    // --- label
    std::string lable() const;
    void setLable(const std::string& text);
    const std::string& labelID() const { return labelID_; }
    void setLabelID(const std::string& id);
    void setLableCoor(platform::Point p);
    void setLableBorder(std::int32_t color);
    void setLableSize(std::uint32_t w, std::uint32_t h);
    void setChangeColors(std::uint32_t selectedColor, std::uint32_t unselectedColor);
    // Replaces the label by rendered images: 0 as it is, then one per colour (hover,
    // pressed, disabled). Throws platform::Error for more than three colours.
    void cacheLable(const std::vector<std::uint32_t>& colorList, const std::vector<std::uint32_t>& lightColor = {},
                    double size = 5, double round = 1.2, bool inner = false);
    const std::shared_ptr<HxText>& lableText() const { return lable_; }
    const std::vector<std::shared_ptr<platform::PixelBuffer>>& lableImages() const { return lableRes_; }
    const std::shared_ptr<platform::Bitmap>& lableCache() const { return lableCache_; }

    // --- icon
    void setIcon(const std::string& url, double xpos = 0, double ypos = 0, const std::string& nameString = "");
    void removeIcon();
    void showIcon(bool visible);
    bool iconDisplay() const;
    std::string icon() const;
    const std::shared_ptr<HxBitmap>& iconBitmap() const { return icon_; }

    std::shared_ptr<HxComponent> clone() const override;
    std::string parseToXML() const override;
    void unsetup() override;

    std::uint32_t id = 0;  // free for the host

protected:
    static constexpr int DEFAULT = 0;
    static constexpr int OVER = 1;
    static constexpr int CLICK = 2;
    static constexpr int UNABLE = 3;

    void draw() override;
    std::string listenerCode() const override;
    void showFrame(int index);
    // What a click does once it is known to be one (the press was on this button): the
    // click slot, then the script.
    virtual void onClicked(platform::Event& e);

    std::string callbackName_;  // $callback_String
    // Reading an element: the host's member named by the listener becomes the click callback
    // (or the reader's message says it is missing).
    void takeListener(const LayoutContext& context, ElementSteps::ListenerOwner owner);

    struct Names {
        std::string down, up, over, out, click;
    };
    // Every notification of the input mode comes here first; handle acts on one of them.
    virtual void onPointer(platform::Event& e);
    virtual void handle(const std::string& type, platform::Event& e);
    virtual void autoLableSize();
    void showLableImage(std::size_t index);
    const Names& names() const { return *names_; }

    bool editorMode_ = false;  // $editorMode
    Slot onClick_, onOver_, onOut_, onDown_, onUp_;

private:
    void onSkin(const std::shared_ptr<platform::PixelBuffer>& image);
    void removeHandlers();
    void flyIcon();
    void setLableColor(bool selected);
    void showLable(const std::string& text);
    Slot* slotFor(std::string_view type);
    static std::shared_ptr<platform::PixelBuffer> stretched(const platform::PixelBuffer& frame, std::uint32_t mode,
                                                            std::uint32_t cut, std::uint32_t size);

    std::uint32_t type_ = 4;
    std::uint32_t cutX_ = 0;  // $cutX
    std::uint32_t cutY_ = 0;  // $cutY
    std::uint32_t mode_ = XLOOP;
    std::uint32_t requestedW_ = 0;
    std::uint32_t requestedH_ = 0;
    int shownFrame_ = -1;
    int state_ = -1;
    std::shared_ptr<platform::Bitmap> body_;
    std::shared_ptr<platform::PixelBuffer> bitmapData_;
    std::shared_ptr<HxText> lable_;
    std::vector<std::shared_ptr<platform::PixelBuffer>> lableRes_;
    std::shared_ptr<platform::Bitmap> lableCache_;
    std::string labelID_;
    std::string lableText_;  // the text last given as the label: what a key without translation shows
    std::optional<std::array<std::uint32_t, 2>> changeColors_;
    std::shared_ptr<HxBitmap> icon_;
    bool iconAutoFly_ = false;
    platform::Subscription iconComplete_;  // on the icon
    std::uint32_t workMode_ = MOUSE_MODE;
    std::optional<Names> names_;
    std::vector<platform::ListenerId> handlers_;
    std::string script_;     // $scrpit_String
    std::string overTip_;    // $over_tip
    std::string soundOver_;  // $sound_over
    std::string soundDown_;  // $sound_down
    std::function<void(HxButton&)> drawed_;
};

}  // namespace halvern::bitmapui
