#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace platform {
class Bitmap;
class Event;
}  // namespace platform

namespace halvern::bitmapui {

class HxHoverText;
class HxVBox;

// A vertical list of rows: text rows, any display objects, and skinned separator lines
// (which take space but are not items). It tracks the row under the pointer and the
// selected row, selects by press and release on one row or by the arrow keys, can fade its
// rows in when it is put on the stage, close itself on a click elsewhere, and mark rows that
// carry a sub-list. Used as a pop-up menu and inside the selecter.
// Notifications: "select" when the pointer or a key selects a row, "change" on pointer
// moves over a text row.
class HxList : public HxComponent {
public:
    static constexpr std::uint32_t KEY_UP = 38;
    static constexpr std::uint32_t KEY_DOWN = 40;

    explicit HxList(bool openAction = false);
    ~HxList() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // textColor -1: the style's label colour; hoverColor -1: the style's hover colour;
    // blockW 0: rows as wide as the widest text.
    void setFormat(std::uint32_t blockW, std::uint32_t blockH, std::int64_t textColor = -1,
                   std::int64_t hoverColor = -1, double hoverAlpha = 1, std::uint32_t textSize = 12,
                   std::uint32_t padding = 1);
    std::uint32_t blockW() const { return blockW_; }
    void setBlockW(std::uint32_t w);
    std::uint32_t blockH() const { return blockH_; }
    std::uint32_t textColor() const { return textColor_; }
    std::uint32_t hoverColor() const { return hoverColor_; }
    double hoverAlpha() const { return hoverAlpha_; }
    std::uint32_t padding() const { return gap_; }
    void setLeftPadding(std::uint32_t padding) { leftPadding_ = padding; }
    void setSelectedColor(std::int32_t color) { selectedColor_ = color; }
    void setLineStyle(const std::string& url, const std::string& nameString = "");
    void setBitmapStyle(const std::string& url, const std::string& nameString = "");
    void drawBackground(std::int32_t background, double alpha = 1, std::uint32_t line = 0);

    // A display object becomes the row as it is; "" or null a separator (with a separator
    // skin only); anything else a text row. A row whose data is a list gets the sub-list mark.
    void addStuff(const platform::Value& lable, const platform::Value& data, const platform::Bitmap* leftIcon = nullptr,
                  const platform::Bitmap* rightIcon = nullptr);
    std::size_t count() const { return list_.size(); }
    const std::vector<std::shared_ptr<platform::DisplayObject>>& items() const { return list_; }
    void setHover(std::int64_t index);
    void removeStuffByIndex(std::size_t index);
    // Removes the items and the separators.
    void removeAllStuff();

    // Rows only: separators are not counted.
    double height() const override;
    platform::Value value() const;
    std::string lable() const;
    const std::shared_ptr<platform::DisplayObject>& hovered() const { return hovered_; }
    const std::shared_ptr<platform::DisplayObject>& selected() const { return selected_; }
    std::int64_t index() const { return indexOf(selected_.get()); }
    // The position of obj among the items, -1 when it is not one.
    std::int64_t getIndex(const platform::DisplayObject* obj) const { return indexOf(obj); }
    void setAutoRemoveByStage(bool on);
    const std::shared_ptr<HxVBox>& content() const { return content_; }

    void unsetup() override;

private:
    std::int64_t indexOf(const platform::DisplayObject* obj) const;
    std::shared_ptr<HxHoverText> textRow(const std::shared_ptr<platform::DisplayObject>& item) const;
    std::shared_ptr<HxHoverText> makeTextRow(const platform::Value& lable, const platform::Bitmap* leftIcon,
                                             const platform::Bitmap* rightIcon);
    void fitAutoWidth(HxHoverText& row);
    void addSeparator();
    void addToBox(const std::shared_ptr<platform::DisplayObject>& row, const platform::Value& data);
    void stackRows();
    void flushFormat();
    void formatRow(HxHoverText& row) const;
    void paintBackground(double h);
    double rowStride() const;

    std::shared_ptr<HxHoverText> rowUnderPointer(double stageX, double stageY) const;
    void onMove(platform::Event& e);
    void onPress(platform::Event& e);
    void onRelease(platform::Event& e);
    void onKey(platform::Event& e);
    void select(const std::shared_ptr<platform::DisplayObject>& item);
    void unhoverIfText(const std::shared_ptr<platform::DisplayObject>& item) const;
    void sendNotification(const char* type);

    void onAddedToStage();
    void onFadeTick();
    void onStageClick(platform::Event& e);

    std::vector<std::shared_ptr<platform::DisplayObject>> list_;
    std::shared_ptr<HxVBox> content_;
    std::vector<std::shared_ptr<HxComponent>> owned_;  // the rows, separators and marks made here
    std::shared_ptr<platform::DisplayObject> selected_;
    std::shared_ptr<platform::DisplayObject> hovered_;
    std::shared_ptr<platform::DisplayObject> isClick_;
    std::string lineStyle_, lineStyleName_;
    std::string bitmapStyle_, bitmapStyleName_;
    std::int32_t background_ = -1;
    double backgroundAlpha_ = 1;
    std::uint32_t backgroundLine_ = 0;
    std::uint32_t blockW_ = 0;
    std::uint32_t blockH_ = 0;
    std::uint32_t textColor_ = 0;
    std::uint32_t hoverColor_ = 0;
    double hoverAlpha_ = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t fontSize_ = 0;
    std::uint32_t gap_ = 0;
    bool autoFix_ = false;
    std::uint32_t leftPadding_ = 0;
    std::int32_t selectedColor_ = -1;
    bool openAction_ = false;
    std::uint32_t actionP_ = 0;
    bool autoRemoveByStage_ = false;
    double lastDrawH_ = 0;

    platform::ListenerId moveListener_ = 0;
    platform::ListenerId pressListener_ = 0;
    platform::ListenerId keyListener_ = 0;
    platform::ListenerId releaseListener_ = 0;
    platform::ListenerId addedListener_ = 0;
    platform::ListenerId fadeListener_ = 0;
    platform::Subscription stageClick_;
};

}  // namespace halvern::bitmapui
