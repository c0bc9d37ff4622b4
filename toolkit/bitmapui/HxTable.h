#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/SkinLookup.h"

namespace platform {
class Shape;
}

namespace halvern::bitmapui {

class HxText;

// A grid: a header strip of column titles over data rows of cells (HTML text or any display
// object) on skinned row strips, with empty strips down to a minimum number of rows. Links
// in text cells whose address starts with "event:" go to one listener function. What is
// added shows at the next drawing (formatTable).
class HxTable : public HxComponent {
public:
    static constexpr std::uint32_t TYPEID = 5;
    static constexpr std::uint32_t LOOP_ALL = 0;    // one skinned strip across the row
    static constexpr std::uint32_t LOOP_BLOCK = 1;  // no strip
    using TextListener = std::function<void(platform::Event&)>;

    explicit HxTable(std::uint32_t maxLine = 10, std::uint32_t trmode = LOOP_ALL, std::uint32_t tdmode = LOOP_ALL);
    ~HxTable() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    // Loads the header skin and the row skin from files.
    void init(const std::string& pathTr, const std::string& pathTd, std::uint32_t cutxTr, std::uint32_t cutxTd);
    void setPath(const std::string& pathTr, const std::string& pathTd);
    void setupFromBitmapdata(const platform::PixelBuffer& resTr, const platform::PixelBuffer& resTd,
                             std::uint32_t cutxTr, std::uint32_t cutxTd);
    void changeTdBg(const std::string& path);
    void setup(ResourceList resource) override;

    void addTr(const std::string& lable, std::uint32_t trwidth, std::uint32_t align = 0, std::uint32_t fontSize = 12,
               std::int32_t fontBorder = -1, std::int32_t fontColor = -1, const std::string& id = "");
    void setTrText(std::size_t index, const std::string& lable);
    void clearTr();
    // Entries: strings (HTML text) or display objects, one per column; null, "", 0 and false
    // leave a column empty. align: one code for every column, or one character per column.
    void addTd(const platform::Value& data, const std::string& align = "0", std::uint32_t valign = 0,
               std::uint32_t fontSize = 12, std::int32_t fontBorder = -1, std::int32_t fontColor = -1);
    void clearTd() { tdList_.clear(); }
    void formatTable() { draw(); }
    void clearTable() {}
    std::uint32_t maxLine() const { return maxLine_; }
    void setMaxLine(std::int64_t lines);
    void setBackground(std::uint32_t color, double alpha);
    void setTextListener(TextListener listener) { textListener_ = std::move(listener); }

    double width() const override { return trX_; }
    double height() const override { return tdPartHeight_ + trHeight_; }
    std::uint32_t rowHeight() const { return tdHeight_; }
    const std::vector<std::shared_ptr<HxText>>& titles() const { return trList_; }
    const std::vector<std::vector<std::shared_ptr<platform::DisplayObject>>>& rows() const { return tdList_; }
    const std::shared_ptr<platform::Shape>& mainBG() const { return mainBG_; }

    std::string exportBody() const override;
    platform::ValueList exportList() const override;
    void unsetup() override;

protected:
    void draw() override;

private:
    std::shared_ptr<platform::DisplayObject> makeCell(const platform::Value& entry, std::uint32_t column,
                                                      std::uint32_t align, std::uint32_t fontSize,
                                                      std::int32_t fontBorder, std::int32_t fontColor, double x);
    std::shared_ptr<HxText> makeTextCell(const std::string& html, std::uint32_t column, std::uint32_t align,
                                         std::uint32_t fontSize, std::int32_t fontBorder, std::int32_t fontColor);
    void onHeaderSkin(const SkinLookup::Skin& skin);
    void onRowSkin(const SkinLookup::Skin& skin);
    bool slotsFilled() const;
    void removeOldChildren();
    void addStrip(std::size_t firstSlot, double y);
    void placeCell(const std::shared_ptr<platform::DisplayObject>& cell, double y);
    platform::ValueMap titleRecord(std::size_t column) const;

    std::uint32_t cutxTr_ = 0;
    std::uint32_t cutxTd_ = 0;
    std::uint32_t trMode_ = LOOP_ALL;
    std::uint32_t tdMode_ = LOOP_ALL;
    std::uint32_t trHeight_ = 30;
    std::uint32_t tdHeight_ = 25;
    std::vector<std::shared_ptr<HxText>> trList_;
    std::vector<std::uint32_t> trConfig_;
    std::vector<std::string> trLable_;  // each title's text as given, markup and all: what it exports
    std::uint32_t trX_ = 0;
    std::vector<std::vector<std::shared_ptr<platform::DisplayObject>>> tdList_;
    std::uint32_t tdPartHeight_ = 0;
    std::uint32_t maxLine_ = 10;
    std::shared_ptr<platform::Shape> mainBG_;
    std::string pathTr_, pathTd_;
    TextListener textListener_;
};

}  // namespace halvern::bitmapui
