/*
 * Declares a text component that keeps its state in three places: the shared platform text field,
 * the stored TextFormat and the plain members for look, tip, bindings and dragging. Colours are
 * signed so that -1 can sit outside the 0 to 0xFFFFFF range, and the drag settings start as NaN.
 * The tip popup and the skinned background are further components held through shared pointers.
 * Layout elements reach the class through classSchema, while code can construct it directly or
 * copy an instance with clone.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/TextFormat.h"
#include "platform/gfx/GlowFilter.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/ui/IProBindingSupport.h"

namespace platform {
// Named here through smart pointers alone, so their headers stay out of this one. A source file
// that creates or destroys a Timer needs the full type.
class TextField;
class Timer;
}  // namespace platform

namespace halvern::bitmapui {

// Held by shared_ptr, which accepts an incomplete type, so the window header is needed just where
// its members are used.
class HxWindow;

// The toolkit's text: one text field and one format applied to the whole text, with a flat
// background and two-colour bevel, a glyph glow, an input mode coloured from the style
// settings, password display, HTML text with "event:" links, a click-to-open tip popup,
// one-way binding to a named property of the binding source, a script variable told of
// every edit, a drag-to-change numeric mode and an optional skinned background (HxWindow).
class HxText : public HxComponent, public ui::IProBindingSupport {
public:
    static constexpr std::uint32_t TYPEID = 4;
    static constexpr std::uint32_t TYPE_COMMON = 0;
    static constexpr std::uint32_t TYPE_INPUT = 1;
    static constexpr std::uint32_t TYPE_UNSEL = 2;
    // Directions for openAlt, numbered separately from the LEFT, CENTER and RIGHT codes below:
    // ALT_LEFT is 2 while LEFT is 0, so the two sets cannot be exchanged.
    static constexpr std::uint32_t ALT_UP = 0;
    static constexpr std::uint32_t ALT_DOWN = 1;
    static constexpr std::uint32_t ALT_LEFT = 2;
    static constexpr std::uint32_t ALT_RIGHT = 3;
    static constexpr std::uint32_t LEFT = 0;
    static constexpr std::uint32_t CENTER = 1;
    static constexpr std::uint32_t RIGHT = 2;
    // A narrow literal with non-ASCII characters: its bytes follow the compiler's execution
    // character set, so the build settings must keep it in the encoding the platform expects for
    // font names.
    static constexpr const char* font = "宋体";

    // Every parameter has a default, and explicit keeps a bare string from turning into a
    // component by implicit conversion. The colours default to -1, which no 24-bit colour can
    // equal.
    explicit HxText(const std::string& text = "", std::int32_t fontcolor = -1, std::int32_t bgcolor = -1,
                    std::int32_t border = -1, std::uint32_t size = 12);
    // Defined out of line because altTimers_ owns Timer objects, and unique_ptr needs the complete
    // type at the point where it deletes them.
    ~HxText() override;

    static const ComponentSchema& classSchema();
    // A subclass that does not override this is described by the HxText schema, and so under the
    // HxText class name.
    const ComponentSchema& schema() const override { return classSchema(); }

    // --- text
    std::string text() const;
    // The optional lets a caller pass an absent text as something distinct from an empty string.
    void setText(const std::optional<std::string>& text);
    std::string htmlText() const;
    void setHtmlText(const std::optional<std::string>& html);
    std::int32_t intval() const;
    double number() const;
    double textWidth() const;
    double textHeight() const;

    // --- format (each setter re-applies the format to the whole text)
    std::uint32_t fontSize() const;
    void setFontSize(std::uint32_t size);
    bool fontBold() const;
    void setFontBold(bool bold);
    std::int32_t textColor() const;
    void setTextColor(std::int32_t color);
    std::uint32_t align() const;
    void setAlign(std::uint32_t code);
    std::uint32_t alignType() const { return alignType_; }
    // Stores the code and nothing else: neither the format nor the field changes here, unlike the
    // setters that re-apply the format.
    void setAlignType(std::uint32_t code) { alignType_ = code; }
    void setLineHeight(std::int32_t leading);
    void setTextFont(const std::string& fontName);
    const std::string& fontFamily() const { return fontFamily_; }
    void setFontFamily(const std::string& family);
    bool smoothing() const;
    void setSmoothing(bool on);
    void flush();
    void setTextFormat(const platform::TextFormat& format);
    // A read-only view of the stored format. Changes have to go through setTextFormat or the
    // single setters, since those are what carry the format to the text.
    const platform::TextFormat& textFormat() const { return format_; }

    // --- field kind
    bool multiline() const;
    void setMultiline(bool on);
    std::uint32_t wrapFlg() const;
    void setWrapFlg(std::uint32_t flag);
    std::uint32_t type() const;
    void setType(std::uint32_t type);
    bool isPassword() const;
    void setIsPassword(bool on);

    // --- look
    std::int32_t fontBorder() const { return filterColor_; }
    // The getter reports filterColor_, not the state of the public filter member, so code that
    // assigns filter directly leaves fontBorder() at its former value.
    void setFontBorder(std::int32_t color);
    std::int32_t bgColor() const { return bgColor_; }
    void setBgColor(std::int32_t color);
    std::int32_t ltBorder() const { return lightBorder_; }
    void setLtBorder(std::int32_t color);
    std::int32_t rbBorder() const { return darkBorder_; }
    void setRbBorder(std::int32_t color);
    void light(std::uint32_t color, double size, double round, bool inner = false);
    std::optional<platform::GlowFilter> filter;  // the glow last built by fontBorder or light

    // --- size
    void setSize(std::uint32_t w, std::uint32_t h) override;
    void setWidth(double w) override;
    void setHeight(double h) override;
    // Stores the limit, 200 until set, without resizing anything at this point.
    void setMaxWidth(std::uint32_t w) { maxWidth_ = w; }
    std::uint32_t leftPadding() const { return leftPadding_; }
    // Virtual, like autoGrow, so a subclass can replace it. A call made from the HxText
    // constructor would still reach the HxText version.
    virtual void setLeftPadding(std::uint32_t padding);
    virtual void autoGrow();
    void lockTo(const platform::DisplayObject& d, bool changeHeight = false, double padding = 0);

    // --- skinned background
    void setBgComponent(const std::string& path, double xpos = 0, double ypos = 0, const std::string& nameString = "");
    std::string bgComponent() const;
    const std::shared_ptr<HxWindow>& bgWindow() const { return bgComponent_; }

    // --- tip popup
    const std::string& tip() const { return tip_; }
    void setTip(const std::string& tip);
    bool tipSet() const { return tipSet_; }
    const std::shared_ptr<HxText>& alt();
    void openAlt(const std::shared_ptr<HxText>& target, const std::string& alt, std::uint32_t dir = ALT_RIGHT);
    void closeAlt(HxText& target);

    // --- bindings
    const std::string& binding() const { return binding_; }
    const std::string& scriptVarBinding() const { return scriptVarBinding_; }
    const std::string& textID() const { return textID_; }
    void setTextID(const std::string& id) { textID_ = id; }
    void update() override;

    // --- drag-to-change value
    void openScrollValue(double per, double value, std::uint32_t integer = 0,
                         double max = std::numeric_limits<double>::quiet_NaN(),
                         double min = std::numeric_limits<double>::quiet_NaN());

    // Link notifications (an "event:" anchor clicked) come from the inner field.
    platform::ListenerId addEventListener(std::string type, Listener listener, bool useCapture = false,
                                          int priority = 0) override;

    const std::shared_ptr<platform::TextField>& textField() const { return field_; }
    // Const on this side: the receiver is the source of the format, and the argument is the text
    // that gets changed.
    void copyFormat(HxText& copy, const std::string& content = "文字") const;
    std::shared_ptr<HxComponent> clone() const override;
    void unsetup() override;

protected:
    // textField() hands out this same pointer, so outside code may keep the field alive after the
    // component has gone.
    std::shared_ptr<platform::TextField> field_;

private:
    void redrawBackground();
    void onEdit();
    void onFieldClickForFocus();
    void onFocusTick();
    void openTipOf(const std::shared_ptr<HxText>& target);
    void onScrollPress(double stageY);
    void onScrollMove(double stageY);
    void stopScrollFollow();

    platform::TextFormat format_;
    std::uint32_t maxWidth_ = 200;
    std::int32_t filterColor_ = -1;
    std::int32_t bgColor_ = -1;
    std::int32_t lightBorder_ = -1;
    std::int32_t darkBorder_ = -1;
    std::uint32_t alignType_ = 0;
    std::string textID_;
    std::string fontFamily_;
    std::string tip_;
    bool tipSet_ = false;
    std::shared_ptr<HxWindow> bgComponent_;
    std::string nameString_;
    std::string binding_;           // editor-only $binding
    std::string scriptVarBinding_;  // editor-only $scriptVarBinding
    std::uint32_t leftPadding_ = 0;
    bool released_ = false;

    // tip popup: this component's popup, and as a target the text and direction shown
    std::shared_ptr<HxText> alt_;
    std::string aktContent_;
    std::uint32_t altDir_ = ALT_RIGHT;
    platform::ListenerId altOpener_ = 0;
    // Owned outright: clearing the vector destroys the timers. This member also makes the class
    // non-copyable, which is why duplicates go through clone.
    std::vector<std::unique_ptr<platform::Timer>> altTimers_;

    // drag-to-change value
    double scrollPer_ = std::numeric_limits<double>::quiet_NaN();
    double scrollStep_ = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t scrollDecimals_ = 0;
    // NaN until a limit is given. An ordinary comparison with it is false, so a test such as value
    // > scrollMax_ does not trigger without a limit.
    double scrollMax_ = std::numeric_limits<double>::quiet_NaN();
    double scrollMin_ = std::numeric_limits<double>::quiet_NaN();
    double scrollStartY_ = 0;
    double scrollStartValue_ = 0;
    platform::ListenerId scrollPress_ = 0;
    platform::ListenerId scrollMove_ = 0;
    platform::ListenerId scrollRelease_ = 0;
    // A plain pointer that does not keep the stage alive, so it must not be used once that stage
    // is gone.
    platform::Stage* scrollStage_ = nullptr;

    platform::ListenerId changeListener_ = 0;
    platform::ListenerId bgClick_ = 0;
    platform::ListenerId focusTick_ = 0;
};

}  // namespace halvern::bitmapui
