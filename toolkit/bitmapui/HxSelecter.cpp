/*
 * Builds a drop-down selector from two skin images and keeps its parts matched to its size and
 * rows. The images are cut into piece lists, from which draw rebuilds bar, button and panel, while
 * the list and the caption outlive each rebuild. A click on the button opens the panel and starts
 * listening for clicks on the stage; the next one outside the button reports the list's label, if
 * there is one, and closes the panel. Until the pieces of both images are present draw does
 * nothing, so rows and format may be set beforehand.
 */
#include "toolkit/bitmapui/HxSelecter.h"

#include <string_view>

#include "platform/core/Log.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxButton.h"
#include "toolkit/bitmapui/HxList.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/NSEditor.h"
#include "toolkit/bitmapui/SkinPieces.h"

namespace halvern::bitmapui {

using platform::DisplayEvent;
using platform::Value;

namespace {

// Notifications about the selecter's own place in the display list and the frame clock,
// which the component base listens to for itself.
bool ownNotification(std::string_view type) {
    for (const char* own : {DisplayEvent::ADDED, DisplayEvent::REMOVED, DisplayEvent::ADDED_TO_STAGE,
                            DisplayEvent::REMOVED_FROM_STAGE, DisplayEvent::ENTER_FRAME, DisplayEvent::RENDER})
        if (type == own) return true;
    return false;
}

// Climbs from the target through its parents until it meets root, so root itself counts as inside.
// A null target, or one that is not a display object, fails the cast and gives false.
bool within(const platform::NotificationSource* target, const platform::DisplayObject& root) {
    for (auto* d = dynamic_cast<const platform::DisplayObject*>(target); d; d = d->parent())
        if (d == &root) return true;
    return false;
}

// Takes the part off its parent before its unsetup runs, then drops this reference. An empty
// pointer is left alone, so the first draw and a repeated unsetup can use the same path.
template <class T>
void releaseAndRemove(std::shared_ptr<T>& c) {
    if (!c) return;
    if (auto* parent = c->parent()) parent->removeChild(*c);
    c->unsetup();
    c.reset();
}

}  // namespace

// Pieces given here are only stored, not drawn. The panel's pieces go into the base class's
// resource_, those of the bar and the button into members of their own.
HxSelecter::HxSelecter(std::optional<ResourceList> btnRes, std::optional<ResourceList> bgRes,
                       std::optional<ResourceList> contBg)
    : btnRes_(std::move(btnRes)), bgRes_(std::move(bgRes)), content_(std::make_shared<HxList>()),
      nowLable_(std::make_shared<HxText>("", 0)) {
    resource_ = std::move(contBg);
    // The selecter moves its parts on and off the stage as the panel opens and closes, and
    // releases them itself.
    content_->closeAutoDispose();
    nowLable_->closeAutoDispose();
    content_->setName("_content");
    nowLable_->setName("_nowLable");
}

HxSelecter::~HxSelecter() = default;

const ComponentSchema& HxSelecter::classSchema() {
    using S = HxSelecter;
    // Built on the first call and shared by later ones. The step numbers matter: the paths are
    // stored at step 3, and step 5 loads the skins from those stored paths.
    static const auto schema =
        ComponentSchemaOf<HxSelecter>("HxSelecter", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxSelecter>(); })
            .getter("value", [](const S& s) { return s.value(); })
            .getter("lable", [](const S& s) { return s.lable(); })
            .method("addStuff", [](S& s, const platform::ValueList& a) {
                s.addStuff(a.empty() ? Value() : a[0], a.size() > 1 ? a[1] : Value());
            })
            .method("clearStuff", [](S& s, const platform::ValueList&) { s.clearStuff(); })
            .editorField("$cutsize", &HxSelecter::cutsize_)
            .editorField("$cutx", &HxSelecter::cutx_)
            .editorField("$cuty", &HxSelecter::cuty_)
            .editorMethod("setPath", [](S& s, const platform::ValueList& a) {
                s.setPath({a.empty() ? "" : a[0].toString(), a.size() > 1 ? a[1].toString() : ""});
            })
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding); the record carries x, y and name, but not the
            // relative position or the entry animation
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .withoutCommonJson()
            .attributes(3,
                        {{"file", AttributeKind::Text, [](const S& s) { return s.resList_[0]; }},
                         {"file_bg", AttributeKind::Text, [](const S& s) { return s.resList_[1]; }}},
                        [](S& s, const platform::ValueList& v, const LayoutContext&) {
                            s.setPath({v[0].toString(), v[1].toString()});
                        })
            .recordKey("skinId", AttributeKind::Text, [](const S& s) { return s.resList_[0]; })
            .commonAttribute("x", ExportIn::Record)
            .commonAttribute("y", ExportIn::Record)
            .size(1)
            .commonAttribute("name", ExportIn::Record)
            .attributes(5,
                        {{"cutsize", AttributeKind::Int32, &S::cutsize_},
                         {"cutx", AttributeKind::Int32, &S::cutx_},
                         {"cuty", AttributeKind::Int32, &S::cuty_}},
                        [](S& s, const platform::ValueList& v, const LayoutContext& c) {
                            // The project path is put in front here, which is why init asks the
                            // lookup not to add it.
                            s.init({c.projPath + s.resList_[0], c.projPath + s.resList_[1]}, AttributeText::uint32(v[0]),
                                   AttributeText::uint32(v[1]), AttributeText::uint32(v[2]));
                        })
            // before the bar has its skin, so the rows are 100 wide until the first draw
            .attributes(4,
                        {{"hoverColor", AttributeKind::Int32, [](const S& s) { return s.content_->hoverColor(); }},
                         {"hoverAlpha", AttributeKind::Number, [](const S& s) { return s.content_->hoverAlpha(); }},
                         {"blockH", AttributeKind::Int32, [](const S& s) { return s.content_->blockH(); }},
                         {"color", AttributeKind::Int32, [](const S& s) { return s.content_->textColor(); }}},
                        [](S& s, const platform::ValueList& v, const LayoutContext&) {
                            // The values arrive in the order of the attribute list, hover colour
                            // first, while setFormat wants the row height first; hence the indices
                            // 2, 3, 0, 1. The text size stays at its default of 12.
                            s.setFormat(AttributeText::uint32(v[2]), AttributeText::int32(v[3]), AttributeText::int32(v[0]),
                                        v[1].toNumber());
                        });
    return schema;
}

// --- skins

void HxSelecter::init(const std::array<std::string, 2>& res, std::uint32_t cutsize, std::uint32_t cutx,
                      std::uint32_t cuty) {
    // Stored before the lookups, because the skin callbacks cut with these members and not with
    // the arguments.
    cutsize_ = cutsize;
    cutx_ = cutx;
    cuty_ = cuty;
    const SkinLookup::Request fromFile{.pooled = true, .underProjectPath = false, .atlas = false};
    SkinLookup::find(*this, res[0], "", fromFile, &HxSelecter::onBarSkin);
    SkinLookup::find(*this, res[1], "", fromFile, &HxSelecter::onPanelSkin);
}

// Either image may come first: this draws only if the panel's pieces are there, onPanelSkin only
// if the bar's are, so the later one triggers the draw. With a width of zero the pieces wait for a
// later draw. A result without pixels is logged and leaves the earlier pieces in place.
void HxSelecter::onBarSkin(const SkinLookup::Skin& skin) {
    if (!skin.pixels) return platform::trace("[HxSelecter] 无效的素材设置");
    takeBarImage(*skin.pixels);
    if (width_ != 0 && resource_) draw();
}

void HxSelecter::onPanelSkin(const SkinLookup::Skin& skin) {
    if (!skin.pixels) return platform::trace("[HxSelecter] 无效的素材设置");
    takePanelImage(*skin.pixels);
    if (width_ != 0 && btnRes_ && bgRes_) draw();
}

// The upper half is the bar strip, the half below it the button's frames.
void HxSelecter::takeBarImage(const platform::PixelBuffer& image) {
    // An odd height loses its last row: 41 gives two halves of 20, rows 0 to 19 and 20 to 39. An
    // image less than two pixels high changes nothing.
    const int half = image.height() >> 1;
    if (half == 0) return;
    const auto bar = SkinPieces::cut(image, 0, 0, image.width(), half);
    btnRes_ = HxButton::makeResource(*SkinPieces::cut(image, 0, half, image.width(), half));
    bgRes_ = HxMirrorLoop::makeResource(*bar, cutsize_, HxMirrorLoop::XLOOP);
}

void HxSelecter::takePanelImage(const platform::PixelBuffer& image) {
    resource_ = HxMirrorBox::makeResource(image, cutx_, cuty_);
}

void HxSelecter::setupFromBitmapdata(const platform::PixelBuffer& mainRes, const platform::PixelBuffer& bgRes,
                                     std::uint32_t cutsize, std::uint32_t cutx, std::uint32_t cuty) {
    cutsize_ = cutsize;
    cutx_ = cutx;
    cuty_ = cuty;
    takeBarImage(mainRes);
    takePanelImage(bgRes);
    draw();
}

bool HxSelecter::hasResources() const { return btnRes_ && bgRes_ && resource_; }

// --- rows and format

void HxSelecter::setFormat(std::uint32_t blockH, std::int64_t textColor, std::int64_t hoverColor, double hoverAlpha,
                           std::uint32_t textSize) {
    // Rows span the bar less cutx_ on each side. Before there is a bar, 100 stands in for its
    // width, so a cutx_ of 8 gives 84; draw sets the real width later through setBlockW. The clamp
    // matters because converting a negative double to unsigned is undefined.
    const double barWidth = bg_ ? bg_->width() : 100;
    const auto rowWidth = static_cast<std::uint32_t>(std::max(0.0, barWidth - 2.0 * cutx_));
    content_->setFormat(rowWidth, blockH, textColor, hoverColor, hoverAlpha, textSize);
}

void HxSelecter::setLableFormat(std::uint32_t textColor, std::uint32_t fontSize, double posx, double posy) {
    nowLable_->setTextColor(static_cast<std::int32_t>(textColor));
    nowLable_->setFontSize(fontSize);
    nowLable_->setX(posx);
    nowLable_->setY(posy);
}

// The panel's height follows the list's, so each new row needs a redraw, which also closes an open
// panel. Before the skins are there the row just waits in the list.
void HxSelecter::addStuff(const Value& lable, const Value& data) {
    content_->addStuff(lable, data);
    draw();
}

void HxSelecter::clearStuff() {
    nowLable_->setText(std::string());
    content_->removeAllStuff();
}

Value HxSelecter::value() const { return content_->value(); }
std::string HxSelecter::lable() const { return content_->lable(); }

// --- drawing

void HxSelecter::draw() {
    if (!hasResources()) return;
    stageClick_.reset();  // a redraw closes the panel by replacing it
    replaceBar();
    replaceButton();
    replacePanel();
    // The button keeps its own width and the bar gets the rest: a width_ of 200 with a button 24
    // wide leaves 176, which is also the button's x, and a cutx_ of 6 makes the rows 164 wide. The
    // panel gets the bar's width and the list's height plus cuty_ above and below.
    const double barWidth = std::max(0.0, width_ - btn_->width());
    bg_->setSize(static_cast<std::uint32_t>(barWidth), static_cast<std::uint32_t>(bg_->height()));
    contentBg_->setSize(static_cast<std::uint32_t>(barWidth),
                        static_cast<std::uint32_t>(content_->height() + 2.0 * cuty_));
    content_->setBlockW(static_cast<std::uint32_t>(std::max(0.0, barWidth - 2.0 * cutx_)));
    btn_->setX(barWidth);
    HxComponent::draw();
}

void HxSelecter::replaceBar() {
    releaseAndRemove(bg_);
    bg_ = std::make_shared<HxMirrorLoop>(*bgRes_, cutsize_, HxMirrorLoop::XLOOP);
    bg_->setName("_bg");
    bg_->closeAutoDispose();
    addChild(bg_);
    // Added after the new strip so that the caption lies in front of it.
    addChild(nowLable_);
}

void HxSelecter::replaceButton() {
    releaseAndRemove(btn_);
    btn_ = std::make_shared<HxButton>(*btnRes_, [this](platform::Event& e) { open(e); });
    btn_->setName("_btn");
    btn_->closeAutoDispose();
    addChild(btn_);
}

// Leaves the new panel off the display list, since only open adds it. The bar must have been
// replaced first, because the panel hangs at its lower edge.
void HxSelecter::replacePanel() {
    if (auto* holder = content_->parent()) holder->removeChild(*content_);  // kept for the new panel
    releaseAndRemove(contentBg_);
    contentBg_ = std::make_shared<HxMirrorBox>(*resource_);
    contentBg_->setName("_content_bg");
    contentBg_->closeAutoDispose();
    contentBg_->setY(bg_->height());
    content_->setX(cutx_);
    content_->setY(cuty_);
    contentBg_->addChild(content_);
}

// --- opening and choosing

bool HxSelecter::isOpen() const { return contentBg_ && contentBg_->parent() == this; }

// Does nothing in the layout editor, while already open, or off the stage. The opening click is
// stopped here, so it does not travel on to the stage. A second click on the button returns early
// without being stopped, and onStageClick then ignores it.
void HxSelecter::open(platform::Event& click) {
    if (NSEditor::editor() || isOpen() || !stage()) return;
    addChild(contentBg_);
    click.stopPropagation();
    auto s = std::static_pointer_cast<platform::NotificationSource>(stage()->shared_from_this());
    stageClick_ = platform::Subscription(
        s, s->addEventListener(platform::PointerEvent::CLICK, [this](platform::Event& e) { onStageClick(e); }));
}

void HxSelecter::onStageClick(platform::Event& e) {
    if (btn_ && within(e.target(), *btn_)) return;  // the panel stays open
    const std::string chosen = content_->lable();
    // With nothing chosen the label is empty, and the click only closes the panel. Otherwise the
    // callback runs before the caption changes.
    if (!chosen.empty()) {
        if (onChange_) onChange_(chosen);
        nowLable_->setText(chosen);
        nowLable_->autoGrow();
    }
    close();
}

void HxSelecter::close() {
    stageClick_.reset();
    if (isOpen()) removeChild(*contentBg_);
}

// --- listeners

platform::ListenerId HxSelecter::addEventListener(std::string type, Listener listener, bool useCapture,
                                                  int priority) {
    if (content_ && !NSEditor::editor() && !ownNotification(type))
        return content_->addEventListener(std::move(type), std::move(listener), useCapture, priority);
    return HxComponent::addEventListener(std::move(type), std::move(listener), useCapture, priority);
}

bool HxSelecter::removeEventListener(platform::ListenerId id) {
    // The id does not tell which object took the listener, so the list is asked first and the base
    // only if the list does not know it.
    if (content_ && content_->removeEventListener(id)) return true;
    return HxComponent::removeEventListener(id);
}

// --- release

void HxSelecter::unsetup() {
    // The next draw makes bar, panel and button anew. The list is released but its pointer stays,
    // because value, lable and draw use it without a null check.
    HxComponent::unsetup();
    stageClick_.reset();
    releaseAndRemove(bg_);
    releaseAndRemove(contentBg_);
    releaseAndRemove(btn_);
    content_->unsetup();
}

}  // namespace halvern::bitmapui
