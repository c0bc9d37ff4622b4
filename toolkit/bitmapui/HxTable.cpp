/*
 * Lays out a table of skinned strips, with a row of titles above data rows that share one height.
 * addTr and addTd build and measure titles and cells but do not draw; draw rebuilds the strips,
 * puts titles and cells in front of them and adds blank rows up to maxLine_. It does nothing until
 * all four skin slots are filled and there is at least one column. Columns must be added before
 * rows, because addTd makes cells only for the columns it already knows.
 */
#include "toolkit/bitmapui/HxTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "platform/core/Log.h"
#include "platform/display/HtmlText.h"
#include "platform/display/Shape.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TextField.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/ElementSteps.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/StyleSettings.h"

namespace halvern::bitmapui {

using platform::DisplayObject;
using platform::Value;

namespace {

// Indices into resource_. The two pieces of a strip must stay next to each other, because addStrip
// takes the cap at one index and the middle at the next.
constexpr std::size_t kHeaderCap = 0, kHeaderMiddle = 1, kRowCap = 2, kRowMiddle = 3;

// A cell's vertical alignment code travels in its name.
std::uint32_t valignOf(const DisplayObject& cell) {
    const std::string& name = cell.name();
    // Only a name of exactly one digit is a code: "1" gives 1, while "12" or any other name gives
    // 3, for which placeCell leaves the cell's y alone.
    if (name.size() != 1 || !std::isdigit(static_cast<unsigned char>(name[0]))) return 3;
    return static_cast<std::uint32_t>(name[0] - '0');
}

// Null, "", 0 and false leave their column blank. addTd still moves on by the column's width, so
// later cells keep their place.
bool emptyEntry(const Value& v) {
    return v.isNull() || (v.isString() && v.toString().empty()) || (v.isNumber() && v.toNumber() == 0) ||
           (v.isBool() && !v.toBool());
}

// Per column: one character each when more than one is given, otherwise one number for all.
std::vector<std::uint32_t> alignCodes(const std::string& align, std::size_t columns) {
    // With four columns "012" gives 0, 1, 2, 0, since columns beyond the text keep 0, as do
    // characters that are not digits. A single "2" gives 2 for all of them and an empty text gives
    // 0. Two digits are always two columns, never one number.
    std::vector<std::uint32_t> codes(columns, 0);
    if (align.size() > 1) {
        for (std::size_t i = 0; i < columns && i < align.size(); ++i)
            if (std::isdigit(static_cast<unsigned char>(align[i]))) codes[i] = static_cast<std::uint32_t>(align[i] - '0');
    } else {
        const long all = std::strtol(align.c_str(), nullptr, 10);
        std::fill(codes.begin(), codes.end(), static_cast<std::uint32_t>(std::max(0L, all)));
    }
    return codes;
}

// -1 means no border and is written as such, so that reading the export back skips the border
// again.
std::string hexOrNone(std::int32_t color) { return color == -1 ? "-1" : AttributeText::hex(color); }

}  // namespace

HxTable::HxTable(std::uint32_t maxLine, std::uint32_t trmode, std::uint32_t tdmode)
    : trMode_(trmode), tdMode_(tdmode), maxLine_(maxLine), mainBG_(std::make_shared<platform::Shape>()) {
    mainBG_->setName("_mainBG");
    addChild(mainBG_);
    // Four empty slots from the start, so that the header and the row skin can each be stored by
    // index, whichever arrives first; slotsFilled tells when both are there.
    resource_ = ResourceList(4);
}

HxTable::~HxTable() = default;

const ComponentSchema& HxTable::classSchema() {
    using T = HxTable;
    // The columns are read at step 2, before the skins are requested at step 5, because draw
    // returns at once while there are no columns. Paths and cut widths are fields by then, as step
    // 5 takes them from the table and not from the element.
    static const auto schema =
        ComponentSchemaOf<HxTable>("HxTable", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxTable>(); })
            .property("maxLine", [](const T& t) { return t.maxLine(); },
                      [](T& t, const Value& v) { t.setMaxLine(static_cast<std::int64_t>(v.toNumber())); })
            .method("formatTable", [](T& t, const platform::ValueList&) { t.formatTable(); })
            .method("clearTd", [](T& t, const platform::ValueList&) { t.clearTd(); })
            .editorField("$cutx_tr", &HxTable::cutxTr_)
            .editorField("$cutx_td", &HxTable::cutxTd_)
            .editorField("$tr_mode", &HxTable::trMode_)
            .editorField("$td_mode", &HxTable::tdMode_)
            .editorField("$path_tr", &HxTable::pathTr_)
            .editorField("$path_td", &HxTable::pathTd_)
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding); the columns are its TR children, the body of both exports
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .exportBody()
            .attribute("path_tr", AttributeKind::Text, &T::pathTr_, 3, &T::pathTr_)
            .recordKey("skinId", AttributeKind::Text, &T::pathTr_)
            .attribute("path_td", AttributeKind::Text, &T::pathTd_, 3, &T::pathTd_)
            .attribute("cutx_tr", AttributeKind::Int32, &T::cutxTr_, 4, &T::cutxTr_)
            .attribute("cutx_td", AttributeKind::Int32, &T::cutxTd_, 4, &T::cutxTd_)
            .attribute("maxline", AttributeKind::Int32, &T::maxLine_, 1,
                       [](T& t, const Value& v) { t.setMaxLine(static_cast<std::int64_t>(v.toNumber())); })
            .step(2, [](T& t, const LayoutContext& c) {
                for (const auto& tr : c.element.children("TR")) {
                    const auto n = [&](const char* name) { return tr.int32Attribute(name); };
                    const std::string title = ElementSteps::translated(tr, "textID", tr.attribute("text"));
                    // Border and colour stay signed because a negative value means that none was
                    // given. The textID is passed along with the translated title so that the
                    // export can write it back.
                    t.addTr(title, static_cast<std::uint32_t>(n("width")), static_cast<std::uint32_t>(n("align")),
                            static_cast<std::uint32_t>(n("size")), n("border"), n("color"), tr.attribute("textID"));
                }
            })
            .step(5, [](T& t, const LayoutContext& c) {
                t.init(c.projPath + t.pathTr_, c.projPath + t.pathTd_, t.cutxTr_, t.cutxTd_);
                t.formatTable();
            });
    return schema;
}

// --- skins

void HxTable::init(const std::string& pathTr, const std::string& pathTd, std::uint32_t cutxTr, std::uint32_t cutxTd) {
    // Stored ahead of the lookups, because the skin callbacks cut with the member.
    cutxTr_ = cutxTr;
    cutxTd_ = cutxTd;
    const SkinLookup::Request fromFile{.pooled = true, .underProjectPath = false, .atlas = false};
    SkinLookup::find(*this, pathTr, "", fromFile, &HxTable::onHeaderSkin);
    SkinLookup::find(*this, pathTd, "", fromFile, &HxTable::onRowSkin);
}

void HxTable::changeTdBg(const std::string& path) {
    SkinLookup::find(*this, path, "", {.pooled = true, .underProjectPath = false, .atlas = false}, &HxTable::onRowSkin);
}

void HxTable::setPath(const std::string& pathTr, const std::string& pathTd) {
    pathTr_ = pathTr;
    pathTd_ = pathTd;
}

void HxTable::onHeaderSkin(const SkinLookup::Skin& skin) {
    const auto pieces = skin.pixels ? HxMirrorLoop::makeResource(*skin.pixels, cutxTr_) : std::nullopt;
    if (!pieces) {
        platform::trace("[HxTable] 无效的素材设置");
        return;
    }
    (*resource_)[kHeaderCap] = (*pieces)[0];
    (*resource_)[kHeaderMiddle] = (*pieces)[1];
    trHeight_ = static_cast<std::uint32_t>((*pieces)[0]->height());
    if (slotsFilled()) draw();
}

// The row skin is cut at the header's cap width, as the table's skins are drawn.
void HxTable::onRowSkin(const SkinLookup::Skin& skin) {
    const auto pieces = skin.pixels ? HxMirrorLoop::makeResource(*skin.pixels, cutxTr_) : std::nullopt;
    if (!pieces) {
        platform::trace("[HxTable] 无效的素材设置");
        return;
    }
    (*resource_)[kRowCap] = (*pieces)[0];
    (*resource_)[kRowMiddle] = (*pieces)[1];
    // A new row skin can raise the row height but not lower it: if cells have already stretched
    // the rows to 34, a skin 28 high leaves them at 34.
    tdHeight_ = std::max(tdHeight_, static_cast<std::uint32_t>((*pieces)[0]->height()));
    draw();
}

void HxTable::setupFromBitmapdata(const platform::PixelBuffer& resTr, const platform::PixelBuffer& resTd,
                                  std::uint32_t cutxTr, std::uint32_t cutxTd) {
    const auto header = HxMirrorLoop::makeResource(resTr, cutxTr);
    const auto row = HxMirrorLoop::makeResource(resTd, cutxTd);
    cutxTr_ = cutxTr;
    cutxTd_ = cutxTd;
    // Both images must yield pieces. If one does not, the skins and heights in use stay as they
    // are.
    if (!header || !row) return;
    resource_ = ResourceList{(*header)[0], (*header)[1], (*row)[0], (*row)[1]};
    trHeight_ = static_cast<std::uint32_t>((*header)[0]->height());
    tdHeight_ = static_cast<std::uint32_t>((*row)[0]->height());
    draw();
}

void HxTable::setup(ResourceList resource) {
    HxComponent::setup(std::move(resource));
    draw();
}

bool HxTable::slotsFilled() const {
    return resource_ && resource_->size() >= 4 &&
           std::all_of(resource_->begin(), resource_->begin() + 4, [](const auto& slot) { return slot != nullptr; });
}

// --- columns and rows

void HxTable::addTr(const std::string& lable, std::uint32_t trwidth, std::uint32_t align, std::uint32_t fontSize,
                    std::int32_t fontBorder, std::int32_t fontColor, const std::string& id) {
    auto title = std::make_shared<HxText>("", fontColor >= 0 ? fontColor : 0xFFFFFF);
    title->setHtmlText(lable);
    title->setTextID(id);
    title->setSize(trwidth, static_cast<std::uint32_t>(title->textHeight() + 10));
    title->setX(trX_);
    // Centres the title in the header. The subtraction is done on signed numbers because a title
    // may be taller than the header: 20 minus 26 shifts to -3, where unsigned arithmetic would
    // wrap to a huge value.
    title->setY(static_cast<double>((static_cast<std::int64_t>(trHeight_) - static_cast<std::int64_t>(title->height())) >> 1));
    title->setAlign(align);
    title->setFontSize(fontSize);
    if (fontBorder >= 0) title->setFontBorder(fontBorder);
    // trList_, trConfig_ and trLable_ run in parallel, one entry per column, and the cell layout
    // and the export index them together. They must grow and shrink as one.
    trList_.push_back(title);
    trConfig_.push_back(trwidth);
    trLable_.push_back(lable);
    trX_ += trwidth;
}

void HxTable::setTrText(std::size_t index, const std::string& lable) {
    if (index >= trList_.size()) return;
    trList_[index]->setText(lable);
    trLable_[index] = platform::HtmlText::escape(lable);  // plain text, read back as markup
}

void HxTable::clearTr() {
    trList_.clear();
    trConfig_.clear();
    trLable_.clear();
    trX_ = 0;
}

void HxTable::addTd(const Value& data, const std::string& align, std::uint32_t valign, std::uint32_t fontSize,
                    std::int32_t fontBorder, std::int32_t fontColor) {
    // Null adds no row. A value that is not a list counts as a row with one entry, for the first
    // column.
    if (data.isNull()) return;
    const platform::ValueList entries = data.isList() ? data.asList() : platform::ValueList{data};
    const auto codes = alignCodes(align, trConfig_.size());
    std::vector<std::shared_ptr<DisplayObject>> row;
    double x = 0;
    for (std::uint32_t column = 0; column < trConfig_.size(); ++column) {
        if (column < entries.size() && !emptyEntry(entries[column])) {
            // A cell that fails to build is logged and its column stays blank, while the rest of
            // the row is still made.
            try {
                if (auto cell = makeCell(entries[column], column, codes[column], fontSize, fontBorder, fontColor, x)) {
                    // The name carries the alignment code to placeCell, which reads it at each
                    // draw. A display object passed in as a cell therefore loses the name it had.
                    cell->setName(std::to_string(valign));
                    // One height serves all rows, so a tall cell stretches the whole table: with
                    // rows of 24, a cell 30 high makes them 34, while one of exactly 24 changes
                    // nothing.
                    if (cell->height() > tdHeight_) tdHeight_ = static_cast<std::uint32_t>(cell->height()) + 4;
                    row.push_back(std::move(cell));
                }
            } catch (const std::exception& e) {
                platform::trace(std::string("[HxTable] ") + e.what());
            }
        }
        // Each step is one pixel short of the column width, so neighbouring cells overlap by a
        // pixel: widths of 100 and 80 put the first three cells at 0, 99 and 178.
        x += static_cast<double>(trConfig_[column]) - 1;
    }
    // A row in which no cell was made is not stored and takes up no line.
    if (!row.empty()) tdList_.push_back(std::move(row));
}

// A string becomes a text cell across the column. A display object is used itself, not copied, and
// centred: one 41 wide in a column of 100 moves right by 29, and one wider than the column starts
// at its left edge. The align code affects text only. Other values give null, and the column stays
// blank.
std::shared_ptr<DisplayObject> HxTable::makeCell(const Value& entry, std::uint32_t column, std::uint32_t align,
                                                 std::uint32_t fontSize, std::int32_t fontBorder,
                                                 std::int32_t fontColor, double x) {
    const double columnWidth = trConfig_[column];
    if (entry.isString()) {
        auto cell = makeTextCell(entry.toString(), column, align, fontSize, fontBorder, fontColor);
        cell->setX(x);
        return cell;
    }
    if (const auto object = entry.as<DisplayObject>()) {
        object->setX(x + std::max(0.0, std::floor((columnWidth - object->width()) / 2)));
        return object;
    }
    return nullptr;
}

std::shared_ptr<HxText> HxTable::makeTextCell(const std::string& html, std::uint32_t column, std::uint32_t align,
                                              std::uint32_t fontSize, std::int32_t fontBorder, std::int32_t fontColor) {
    const auto colour = fontColor >= 0 ? fontColor : static_cast<std::int32_t>(HxStyle::settings().defaultLableColor);
    auto cell = std::make_shared<HxText>("", colour);
    cell->setHtmlText(html);
    cell->setAlign(align);
    cell->setFontSize(fontSize);
    std::string lower = html;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Only text with an event link in its markup gets a listener. The search runs on a lower-case
    // copy, so the case of the markup does not matter.
    if (lower.find("event:") != std::string::npos) {
        // The table owns the cell, so a strong reference in the cell's listener would keep both
        // alive for good. The lock gives null once the table is gone. textListener_ is looked up
        // at the click, so it may be set after the rows were added.
        const std::weak_ptr<platform::Object> weakThis = weak_from_this();
        cell->addEventListener(platform::TextEvent::LINK, [weakThis](platform::Event& e) {
            const auto table = std::static_pointer_cast<HxTable>(weakThis.lock());
            if (table && table->textListener_) table->textListener_(e);
        });
    }
    if (fontBorder >= 0) cell->setFontBorder(fontBorder);
    // Measured after the font size is set, since the text's height depends on it.
    cell->setSize(trConfig_[column], static_cast<std::uint32_t>(cell->textHeight() + 6));
    return cell;
}

void HxTable::setMaxLine(std::int64_t lines) {
    // Zero and negative counts fall back to 10. The signed parameter lets a negative value reach
    // this test instead of wrapping to a large count.
    maxLine_ = lines < 1 ? 10 : static_cast<std::uint32_t>(lines);
    draw();
}

void HxTable::setBackground(std::uint32_t color, double alpha) {
    // Without a header skin there is no height to start below, so nothing is painted. The
    // rectangle is measured at the time of the call: trX_ wide and maxLine_ rows high, so 10 lines
    // of 24 give 240. Columns added later do not widen it.
    if (!(*resource_)[kHeaderMiddle]) return;
    mainBG_->setY((*resource_)[kHeaderMiddle]->height());
    auto& g = mainBG_->graphics();
    g.beginFill(color, alpha);
    g.drawRect(0, 0, trX_, static_cast<double>(maxLine_) * tdHeight_);
    g.endFill();
}

// --- drawing

// Titles and cells stay children while the strips are rebuilt: taking them off the stage
// would release them when components release themselves on leaving it.
void HxTable::removeOldChildren() {
    std::vector<const DisplayObject*> kept{mainBG_.get()};
    for (const auto& title : trList_) kept.push_back(title.get());
    for (const auto& row : tdList_)
        for (const auto& cell : row) kept.push_back(cell.get());
    // Runs from the last child down, because removing one shifts the indices of those after it.
    // Whatever is not the background, a title or a cell is removed, not just strips.
    for (int i = numChildren() - 1; i >= 0; --i)
        if (std::find(kept.begin(), kept.end(), getChildAt(i).get()) == kept.end()) removeChildAt(i);
    setChildIndex(*mainBG_, 0);
}

void HxTable::addStrip(std::size_t firstSlot, double y) {
    const auto& cap = (*resource_)[firstSlot];
    // The cap drawn is the cap cut, so a row skin cut at its own width draws whole.
    auto strip = std::make_shared<HxMirrorLoop>(ResourceList{cap, (*resource_)[firstSlot + 1]},
                                                static_cast<std::uint32_t>(cap->width()), HxMirrorLoop::XLOOP);
    strip->setSize(trX_, 0);
    strip->setY(y);
    addChild(strip);
}

// For a row at y 100 with height 34 and a cell 20 high, code 0 gives 104, code 1 gives 107 and
// code 2 gives 114. Adding the cell again brings it in front of the strip just drawn.
void HxTable::placeCell(const std::shared_ptr<DisplayObject>& cell, double y) {
    switch (valignOf(*cell)) {
    case 0: cell->setY(y + 4); break;
    case 1: cell->setY(y + std::floor((tdHeight_ - cell->height()) / 2)); break;
    case 2: cell->setY(y + tdHeight_ - cell->height()); break;
    default: break;
    }
    addChild(cell);
}

void HxTable::draw() {
    if (trList_.empty() || !slotsFilled()) return;
    removeOldChildren();
    // Summed afresh from the column widths before the first strip is added, since addStrip uses
    // trX_ as the width of the strip.
    trX_ = 0;
    for (std::size_t i = 0; i < trList_.size(); ++i) {
        trList_[i]->setX(trX_);
        trX_ += trConfig_[i];
    }
    if (trMode_ == LOOP_ALL) addStrip(kHeaderCap, 0);
    // Titles follow the header strip for the same reason that cells follow theirs: what is added
    // later lies in front.
    for (const auto& title : trList_) addChild(title);
    std::size_t i = 0;
    for (; i < tdList_.size(); ++i) {
        const double y = static_cast<double>(i) * tdHeight_ + trHeight_;
        if (tdMode_ == LOOP_ALL) addStrip(kRowCap, y);
        for (const auto& cell : tdList_[i]) placeCell(cell, y);
    }
    // Counts the data rows only, without header or blank lines: 3 rows of 24 give 72.
    tdPartHeight_ = static_cast<std::uint32_t>(tdList_.size()) * tdHeight_;
    // Carries on from the last data row: with 3 rows and a maxLine_ of 10 it adds strips 3 to 9.
    // When there are more rows than maxLine_, all of them have been drawn already and none is
    // added.
    for (; i < maxLine_; ++i)
        if (tdMode_ == LOOP_ALL) addStrip(kRowCap, static_cast<double>(i) * tdHeight_ + trHeight_);
    HxComponent::draw();
}

// --- export

// A title's markup is written back as it was given, so that a document reads back the same.
platform::ValueMap HxTable::titleRecord(std::size_t column) const {
    const HxText& title = *trList_[column];
    platform::ValueMap record;
    record["color"] = AttributeText::hex(title.textColor());
    record["border"] = hexOrNone(title.fontBorder());
    record["align"] = title.align();
    record["text"] = trLable_[column];
    record["textID"] = title.textID();
    record["size"] = title.fontSize();
    record["width"] = title.width();
    return record;
}

std::string HxTable::exportBody() const {
    std::string out;
    for (std::size_t column = 0; column < trList_.size(); ++column) {
        const auto r = titleRecord(column);
        out += "    <TR";
        // The list fixes the order of the attributes in the export. Each key must be one that
        // titleRecord fills, and they are the names that the schema's TR step reads back.
        for (const char* key : {"color", "border", "align", "text", "textID", "size", "width"}) {
            const Value& v = r.at(key);
            out += ' ';
            out += AttributeText::quoted(key, v.isString() ? v.toString() : AttributeText::number(v.toNumber()));
        }
        out += " />\n";
    }
    return out;
}

platform::ValueList HxTable::exportList() const {
    platform::ValueList list;
    for (std::size_t column = 0; column < trList_.size(); ++column) {
        auto record = titleRecord(column);
        record["type"] = "TR";
        list.emplace_back(std::move(record));
    }
    return list;
}

// --- release

void HxTable::unsetup() {
    HxComponent::unsetup();
    // Cells are taken off the display list before the rows are dropped, and text cells lose their
    // link listeners first. A display object that was passed in is only detached here, as others
    // may still hold it. The columns and their titles stay.
    for (const auto& row : tdList_)
        for (const auto& cell : row) {
            if (const auto text = std::dynamic_pointer_cast<HxText>(cell))
                text->textField()->removeEventListeners(platform::TextEvent::LINK);
            if (auto* parent = cell->parent()) parent->removeChild(*cell);
        }
    tdList_.clear();
    textListener_ = nullptr;
}

}  // namespace halvern::bitmapui
