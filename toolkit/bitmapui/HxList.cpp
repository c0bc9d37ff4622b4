/*
 * Shows a column of selectable rows and answers which one is chosen. addStuff() turns a label into
 * a text row, a given display object or a separator; list_ holds the items in index order, while
 * content_ also holds the separators and the wrappers around marked rows. Pointer and key handlers
 * move hovered_ and selected_ and send "change" and "select" to listeners. Adding, removing or
 * reformatting rows ends in stackRows(), so that hit tests are right at once. Line and bitmap
 * styles are read when a row is added, so they must be set first.
 */
#include "toolkit/bitmapui/HxList.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/KeyEvent.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "toolkit/bitmapui/ChildResizeWatch.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/ElementSteps.h"
#include "toolkit/bitmapui/HxBitmap.h"
#include "toolkit/bitmapui/HxHoverText.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/HxVBox.h"
#include "toolkit/bitmapui/StyleSettings.h"

namespace halvern::bitmapui {

using platform::DisplayEvent;
using platform::DisplayObject;
using platform::PointerEvent;
using platform::Value;

namespace {
constexpr std::uint32_t kSeparatorCut = 5;
constexpr double kFadeStep = 0.2;
}  // namespace

HxList::HxList(bool openAction) : content_(std::make_shared<HxVBox>()), openAction_(openAction) {
    content_->setName("_content");
    content_->closeAutoDispose();  // goes with the list, which may leave the stage and come back
    content_->setPadding(0);
    addChild(content_);
    setFocusOnPress(true);  // its arrow keys reach it once it is pressed
    moveListener_ = addEventListener(PointerEvent::MOUSE_MOVE, [this](platform::Event& e) { onMove(e); });
    pressListener_ = addEventListener(PointerEvent::MOUSE_DOWN, [this](platform::Event& e) { onPress(e); });
    keyListener_ = addEventListener(platform::KeyEvent::KEY_DOWN, [this](platform::Event& e) { onKey(e); });
    // The fade-in needs to know when the list reaches the stage; without it,
    // setAutoRemoveByStage() registers this same listener on demand.
    if (openAction_)
        addedListener_ = addEventListener(DisplayEvent::ADDED_TO_STAGE, [this](platform::Event&) { onAddedToStage(); });
}

HxList::~HxList() = default;

const ComponentSchema& HxList::classSchema() {
    using L = HxList;
    static const auto schema =
        ComponentSchemaOf<HxList>("HxList", &HxComponent::classSchema())
            .getter("count", [](const L& l) { return l.count(); })
            .getter("value", [](const L& l) { return l.value(); })
            .getter("lable", [](const L& l) { return l.lable(); })
            .getter("index", [](const L& l) { return l.index(); })
            .getter("padding", [](const L& l) { return l.padding(); })
            .property("blockW", [](const L& l) { return l.blockW(); },
                      [](L& l, const Value& v) { l.setBlockW(static_cast<std::uint32_t>(v.toNumber())); })
            .getter("blockH", [](const L& l) { return l.blockH(); })
            .method("addStuff", [](L& l, const platform::ValueList& a) {
                l.addStuff(a.empty() ? Value() : a[0], a.size() > 1 ? a[1] : Value());
            })
            .method("removeAllStuff", [](L& l, const platform::ValueList&) { l.removeAllStuff(); })
            .editorField("$blockW", &HxList::blockW_)
            .editorField("$blockH", &HxList::blockH_)
            .editorField("$textColor", &HxList::textColor_)
            .editorField("$hoverColor", &HxList::hoverColor_)
            .editorField("$hoverAlpha", &HxList::hoverAlpha_)
            .editorField("$fontSize", &HxList::fontSize_);
    return schema;
}

// --- format

void HxList::setFormat(std::uint32_t blockW, std::uint32_t blockH, std::int64_t textColor, std::int64_t hoverColor,
                       double hoverAlpha, std::uint32_t textSize, std::uint32_t padding) {
    const auto& style = HxStyle::settings();
    // A colour of -1 stands for the style's default; the 64-bit parameters keep it apart from the
    // 32-bit colours.
    textColor_ = textColor == -1 ? style.defaultLableColor : static_cast<std::uint32_t>(textColor);
    hoverColor_ = hoverColor == -1 ? static_cast<std::uint32_t>(style.defaultHoverBg) : static_cast<std::uint32_t>(hoverColor);
    // A zero width means the widest row decides, through fitAutoWidth(); a later non-zero width
    // does not turn that off here.
    if (blockW == 0) autoFix_ = true;
    blockW_ = blockW;
    blockH_ = blockH;
    hoverAlpha_ = hoverAlpha;
    fontSize_ = textSize;
    gap_ = padding;
    flushFormat();
}

void HxList::setBlockW(std::uint32_t w) {
    blockW_ = w;
    flushFormat();
}

void HxList::flushFormat() {
    for (const auto& item : list_) {
        if (const auto row = textRow(item)) formatRow(*row);
    }
    stackRows();
}

void HxList::formatRow(HxHoverText& row) const {
    row.setTextColor(static_cast<std::int32_t>(textColor_));
    // A height of 0 becomes 20. The hover setting follows the size because it repaints the row's
    // rectangle from the text field.
    row.setSize(blockW_, blockH_ == 0 ? 20 : blockH_);
    row.setHover(hoverColor_, hoverAlpha_);
}

void HxList::setLineStyle(const std::string& url, const std::string& nameString) {
    // Only stored: separators take it when they are added, and with an empty URL addSeparator()
    // adds none.
    lineStyle_ = url;
    lineStyleName_ = nameString;
}

void HxList::setBitmapStyle(const std::string& url, const std::string& nameString) {
    bitmapStyle_ = url;
    bitmapStyleName_ = nameString;
}

void HxList::drawBackground(std::int32_t background, double alpha, std::uint32_t line) {
    background_ = background;
    backgroundAlpha_ = alpha;
    backgroundLine_ = line;
    // With the opening action the painting is left to onFadeTick(), which grows the background
    // along with the rows.
    if (!openAction_) paintBackground(height());
}

void HxList::paintBackground(double h) {
    auto& g = graphics();
    g.clear();
    if (background_ == -1) return;
    g.lineStyle(1, backgroundLine_);
    g.beginFill(static_cast<std::uint32_t>(background_), backgroundAlpha_);
    g.drawRect(0, 0, blockW_, h);
    g.endFill();
}

// --- rows

void HxList::addStuff(const Value& lable, const Value& data, const platform::Bitmap* leftIcon,
                      const platform::Bitmap* rightIcon) {
    std::shared_ptr<DisplayObject> row;
    if (const auto object = lable.as<DisplayObject>()) {
        row = object;
        // For a display object the name carries the data as text, which value() reads back; a text
        // row keeps the data itself.
        row->setName(data.toString());
    } else if (lable.isNull() || (lable.isString() && lable.toString().empty())) {
        // A separator is not put in list_, so it takes no index and can be neither hovered nor
        // selected.
        addSeparator();
        return;
    } else {
        auto text = makeTextRow(lable, leftIcon, rightIcon);
        text->data = data;
        row = text;
    }
    list_.push_back(row);
    addToBox(row, data);
}

std::shared_ptr<HxHoverText> HxList::makeTextRow(const Value& lable, const platform::Bitmap* leftIcon,
                                                   const platform::Bitmap* rightIcon) {
    auto row = std::make_shared<HxHoverText>(lable.toString(), 0xFFFFFF);
    row->closeAutoDispose();  // the list reuses its rows after leaving the stage, and releases them itself
    // owned_ keeps the rows, separators and marks made here, which are shielded from automatic
    // disposal, so that unsetup() can release them even after they have been removed from the
    // list.
    owned_.push_back(row);
    if (leftIcon) row->setLeftIcon(*leftIcon);
    if (rightIcon) row->setRightIcon(*rightIcon);
    // Set before autoGrow(), which adds the left padding to the width it measures.
    row->setLeftPadding(leftPadding_);
    row->setTextColor(static_cast<std::int32_t>(textColor_));
    if (!autoFix_) {
        row->setSize(blockW_, blockH_);
        row->setFontSize(fontSize_);
        row->setHover(hoverColor_, hoverAlpha_);
    } else {
        row->autoGrow();
        row->setHover(hoverColor_, hoverAlpha_);
        fitAutoWidth(*row);
    }
    row->textField()->setSelectable(false);
    return row;
}

void HxList::fitAutoWidth(HxHoverText& row) {
    const auto minWidth = static_cast<double>(HxStyle::settings().defaultListMinwidth);
    if (row.width() < minWidth) row.setSize(static_cast<std::uint32_t>(minWidth), 20);
    // The block only widens here: with blockW_ at 120 a row of 150 sets 150 and resizes the
    // earlier rows, while a row of 90 leaves blockW_ alone.
    if (row.width() <= blockW_) return;
    setBlockW(static_cast<std::uint32_t>(row.width()));
    formatRow(row);  // not among the items yet, but reformatted with them
    if (lineStyle_.empty()) return;
    // Separators are not in list_, so flushFormat() has not reached them and they are stretched
    // here.
    for (int i = 0; i < content_->numChildren(); ++i)
        if (const auto line = std::dynamic_pointer_cast<HxMirrorLoop>(content_->getChildAt(i)))
            line->setSize(blockW_ > leftPadding_ ? blockW_ - leftPadding_ : 0, static_cast<std::uint32_t>(line->height()));
}

void HxList::addSeparator() {
    if (lineStyle_.empty()) return;
    auto line = std::make_shared<HxMirrorLoop>();
    line->closeAutoDispose();
    owned_.push_back(line);
    line->init(lineStyle_, kSeparatorCut, HxMirrorLoop::XLOOP, lineStyleName_);
    line->setX(leftPadding_);
    // Both are unsigned, so the difference is taken only when positive: 100 less 10 gives 90, and
    // a padding as wide as the block gives 0.
    line->setSize(blockW_ > leftPadding_ ? blockW_ - leftPadding_ : 0, static_cast<std::uint32_t>(line->height()));
    content_->addChild(line);
    stackRows();
}

void HxList::addToBox(const std::shared_ptr<DisplayObject>& row, const Value& data) {
    // list_ holds the row itself while content_ holds the wrapper; removeStuffByIndex() relies on
    // this nesting of one level.
    if (data.isList() && !bitmapStyle_.empty()) {
        auto wrapper = std::make_shared<platform::DrawingContainer>();
        wrapper->setName("subList");
        auto mark = std::make_shared<HxBitmap>();
        mark->closeAutoDispose();
        owned_.push_back(mark);
        mark->init(bitmapStyle_, bitmapStyleName_);
        // The mark starts 10 before the block's right edge; the cast to double lets a block
        // narrower than 10 give a negative x instead of wrapping.
        mark->setX(static_cast<double>(blockW_) - 10);
        // Rounded down to a whole pixel: a row of 20 and a mark of 7 give 6.
        mark->setY(std::floor((row->height() - mark->height()) / 2));
        wrapper->addChild(row);
        wrapper->addChild(mark);
        content_->addChild(wrapper);
    } else {
        content_->addChild(row);
    }
    stackRows();
}

// The box places its rows on the next frame tick; the list answers pointer positions and
// sizes at once, so it places them now as well.
void HxList::stackRows() {
    // The box's own later placing must use the same gap, or the rows would shift on the next tick.
    content_->setPadding(gap_);
    LinePlacement::place(*content_, true, gap_);
}

void HxList::setHover(std::int64_t index) {
    // Out-of-range indexes, and items that are not text rows, are ignored. No "select" is sent for
    // a choice made this way.
    if (index < 0 || static_cast<std::size_t>(index) >= list_.size()) return;
    if (textRow(list_[index])) select(list_[index]);
}

void HxList::removeStuffByIndex(std::size_t index) {
    if (index >= list_.size()) return;
    // This copy keeps the row alive after the erase, for the comparisons with selected_ and
    // hovered_.
    const auto item = list_[index];
    // A marked row sits in its wrapper; the wrapper is what the box holds.
    const DisplayObject* shown = item->parent() == content_.get() ? item.get() : item->parent();
    if (shown && shown->parent() == content_.get()) content_->removeChild(*shown);
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
    if (selected_ == item) selected_.reset();
    if (hovered_ == item) hovered_.reset();
    stackRows();
}

void HxList::removeAllStuff() {
    while (!list_.empty()) removeStuffByIndex(0);
    // The separators, which are not items; one at a time, so the box stops watching each.
    while (content_->numChildren() > 0) content_->removeChildAt(content_->numChildren() - 1);
    selected_.reset();
    hovered_.reset();
    isClick_.reset();
}

// --- answers

double HxList::height() const {
    if (list_.empty()) return 0;
    // Worked out from the first row's height, as rowStride() does, without separators; three rows
    // of 20 with a gap of 2 give 3 * 22 - 2 = 64.
    return static_cast<double>(list_.size()) * rowStride() - gap_;
}

double HxList::rowStride() const { return list_.empty() ? 0 : list_[0]->height() + gap_; }

Value HxList::value() const {
    if (!selected_) return {};
    if (const auto row = textRow(selected_)) return row->data;
    return selected_->name();
}

std::string HxList::lable() const {
    if (!selected_) return "";
    if (const auto row = textRow(selected_)) return row->text();
    return ElementSteps::textForm(*selected_);
}

std::int64_t HxList::indexOf(const DisplayObject* obj) const {
    if (!obj) return -1;
    const auto at = std::find_if(list_.begin(), list_.end(), [obj](const auto& item) { return item.get() == obj; });
    return at == list_.end() ? -1 : at - list_.begin();
}

std::shared_ptr<HxHoverText> HxList::textRow(const std::shared_ptr<DisplayObject>& item) const {
    // Gives null for a null item as well as for other display objects, so callers may pass an
    // empty selected_ or hovered_.
    return std::dynamic_pointer_cast<HxHoverText>(item);
}

// --- pointer and keys

std::shared_ptr<HxHoverText> HxList::rowUnderPointer(double stageX, double stageY) const {
    for (const auto& item : list_) {
        // Only text rows answer the pointer; other items can still be reached with the arrow keys.
        // Bounds are taken in stage coordinates to match the event's.
        const auto row = textRow(item);
        if (row && row->getBounds(row->stage()).contains(stageX, stageY)) return row;
    }
    return nullptr;
}

void HxList::onMove(platform::Event& e) {
    // A registered release listener means a press is under way, and the highlight stays put until
    // it ends.
    if (releaseListener_ != 0) return;
    const auto& p = static_cast<PointerEvent&>(e);
    const auto row = rowUnderPointer(p.stageX(), p.stageY());
    if (!row) return;
    // A row already highlighted, such as a selected one, keeps its colour; "change" is still sent
    // for every move over a text row.
    if (!row->isHover() && row != hovered_) {
        unhoverIfText(hovered_);
        row->hover();
        hovered_ = row;
    }
    sendNotification("change");
}

void HxList::onPress(platform::Event& e) {
    const auto& p = static_cast<PointerEvent&>(e);
    // Remembered so that onRelease() can tell a click from a press dragged to another row; null
    // when the press missed the text rows.
    isClick_ = rowUnderPointer(p.stageX(), p.stageY());
    if (releaseListener_ == 0)
        releaseListener_ = addEventListener(PointerEvent::MOUSE_UP, [this](platform::Event& up) { onRelease(up); });
}

void HxList::onRelease(platform::Event& e) {
    removeEventListener(releaseListener_);
    releaseListener_ = 0;
    const auto& p = static_cast<PointerEvent&>(e);
    const auto row = rowUnderPointer(p.stageX(), p.stageY());
    if (row && row == isClick_) {
        select(row);
        sendNotification("select");
    }
    isClick_.reset();
    if (hovered_) {
        if (hovered_ != selected_) unhoverIfText(hovered_);
        hovered_.reset();
    }
}

void HxList::onKey(platform::Event& e) {
    const auto code = static_cast<platform::KeyEvent&>(e).keyCode();
    const std::int64_t at = index();
    // -1 means no move, so the selection stops at both ends. An index() of -1 makes KEY_DOWN
    // choose item 0 and KEY_UP do nothing.
    std::int64_t next = -1;
    if (code == KEY_UP && at > 0) next = at - 1;
    if (code == KEY_DOWN && at + 1 < static_cast<std::int64_t>(list_.size())) next = at + 1;
    if (next < 0) return;
    select(list_[static_cast<std::size_t>(next)]);
    // Set for the length of the "select" dispatch, so that a listener finds the chosen row
    // hovered; cleared again below.
    hovered_ = selected_;
    sendNotification("select");
    isClick_.reset();
    hovered_.reset();
}

void HxList::select(const std::shared_ptr<DisplayObject>& item) {
    // The old highlight goes first, even when the same item is chosen again. A selectedColor_ of
    // -1 adds no highlight for the new choice.
    unhoverIfText(selected_);
    selected_ = item;
    if (selectedColor_ == -1) return;
    if (const auto row = textRow(item)) row->hover(selectedColor_);
}

void HxList::unhoverIfText(const std::shared_ptr<DisplayObject>& item) const {
    if (const auto row = textRow(item)) row->unhover();
}

void HxList::sendNotification(const char* type) {
    platform::Event event(type);
    dispatchEvent(event);
}

// --- fade-in and closing on a click elsewhere

void HxList::onAddedToStage() {
    if (autoRemoveByStage_ && stage()) {
        auto s = std::static_pointer_cast<platform::NotificationSource>(stage()->shared_from_this());
        stageClick_ = platform::Subscription(
            s, s->addEventListener(PointerEvent::CLICK, [this](platform::Event& e) { onStageClick(e); }));
    }
    if (!openAction_ || list_.empty()) return;
    for (const auto& item : list_) item->setAlpha(0);
    actionP_ = 0;
    lastDrawH_ = 0;
    graphics().clear();
    // A list that is added again during its fade restarts from the first row with the listener it
    // already has.
    if (fadeListener_ == 0)
        fadeListener_ = addEventListener(DisplayEvent::ENTER_FRAME, [this](platform::Event&) { onFadeTick(); });
}

void HxList::onFadeTick() {
    if (actionP_ >= list_.size()) {
        removeEventListener(fadeListener_);
        fadeListener_ = 0;
        return;
    }
    auto& item = *list_[actionP_];
    item.setAlpha(std::min(1.0, item.alpha() + kFadeStep));
    // With rows of 20 and a gap of 2, row 1 at alpha 0.4 gives 22 - 2 + 8 = 28: the rows already
    // shown plus the visible share of this one.
    const double reached = actionP_ * rowStride() - gap_ + list_[0]->height() * item.alpha();
    if (background_ != -1 && reached > lastDrawH_) {
        lastDrawH_ = reached;
        paintBackground(reached);
    }
    if (item.alpha() >= 1) ++actionP_;
}

void HxList::setAutoRemoveByStage(bool on) {
    autoRemoveByStage_ = on;
    if (on && addedListener_ == 0)
        addedListener_ = addEventListener(DisplayEvent::ADDED_TO_STAGE, [this](platform::Event&) { onAddedToStage(); });
    if (on) return;
    stageClick_.reset();
    // With the opening action the same listener still starts the fade-in, so it stays.
    if (addedListener_ != 0 && !openAction_) {
        removeEventListener(addedListener_);
        addedListener_ = 0;
    }
}

void HxList::onStageClick(platform::Event& e) {
    const auto& p = static_cast<PointerEvent&>(e);
    if (getBounds(stage()).contains(p.stageX(), p.stageY())) return;
    if (!parent()) return;
    // Dropped before the removal, which may release the last reference to the list; nothing of the
    // list is touched after it.
    stageClick_.reset();
    parent()->removeChild(*this);
}

// --- release

void HxList::unsetup() {
    HxComponent::unsetup();
    // The ids are zeroed because 0 is how the other methods read "not registered".
    for (auto* id : {&moveListener_, &addedListener_, &fadeListener_, &releaseListener_}) {
        if (*id != 0) removeEventListener(*id);
        *id = 0;
    }
    stageClick_.reset();
    for (const auto& c : owned_) c->unsetup();
    content_->unsetup();
}

}  // namespace halvern::bitmapui
