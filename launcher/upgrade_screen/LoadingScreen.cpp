#include "launcher/upgrade_screen/LoadingScreen.h"

#include "launcher/upgrade_screen/LoadBar.h"
#include "launcher/upgrade_screen/UpgradeMedia.h"
#include "platform/core/Error.h"
#include "platform/core/MemberTable.h"
#include "platform/display/TextField.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"

namespace upgrade_screen {
namespace {

constexpr const char* kFont = "微软雅黑";

// Serves the text fields and the bar, which are display objects of their own; panels are only
// painted and read their position in build().
void place(platform::DisplayObject& object, const platform::XmlElement& element) {
    object.setName(element.attribute("name"));
    object.setX(element.numberAttribute("x"));
    object.setY(element.numberAttribute("y"));
}

}  // namespace

LoadingScreen::LoadingScreen() {
    const auto document = platform::XmlDocument::parse(UpgradeMedia::layout());
    build(document.root());
    // The update methods use these three pointers without testing them, so a layout that lacks one
    // has to fail here.
    if (!tipsInfo_ || !jinduTF_ || !proBar_) throw platform::Error("the loading screen's layout lacks a part");
}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::build(const platform::XmlElement& root) {
    // The background is painted before the loop, so that the panels land on top of it.
    graphics().beginFill(root.uint32Attribute("background"));
    graphics().drawRect(0, 0, root.numberAttribute("width"), root.numberAttribute("height"));
    graphics().endFill();
    // The order in the document matters: a later panel is painted over an earlier one, and
    // children are added in the order they are listed. Elements of another kind are ignored.
    for (const auto& element : root.children()) {
        const std::string kind = element.name();
        if (kind == "Panel") {
            const double corner = element.numberAttribute("corner");
            graphics().beginFill(element.uint32Attribute("color"));
            graphics().drawRoundRect(element.numberAttribute("x"), element.numberAttribute("y"),
                                     element.numberAttribute("width"), element.numberAttribute("height"), corner, corner);
            graphics().endFill();
        } else if (kind == "TextField") {
            auto field = makeText(element);
            // Only the fields with these two names are kept for later changes; any other field is
            // a fixed label. If a name occurs twice, the last field is the one that gets updated.
            if (field->name() == "TipsInfo") tipsInfo_ = field;
            if (field->name() == "jinduTF") jinduTF_ = field;
            addChild(field);
        } else if (kind == "LoadBar") {
            proBar_ = makeBar(element);
            addChild(proBar_);
        }
    }
}

std::shared_ptr<platform::TextField> LoadingScreen::makeText(const platform::XmlElement& element) {
    auto field = std::make_shared<platform::TextField>();
    place(*field, element);
    platform::TextFormat format;
    format.font = kFont;
    format.size = element.numberAttribute("size");
    format.color = element.uint32Attribute("color");
    format.align = platform::textAlignFromName(element.attribute("align"));
    field->setDefaultTextFormat(format);
    field->setSelectable(false);
    field->setWidth(element.numberAttribute("width"));
    field->setHeight(element.numberAttribute("height"));
    field->setText(element.attribute("text"));
    return field;
}

std::shared_ptr<LoadBar> LoadingScreen::makeBar(const platform::XmlElement& element) {
    std::vector<std::shared_ptr<platform::PixelBuffer>> pictures;
    // LoadBar finds a picture by its position, so they are collected in order from 1 without gaps.
    for (int n = 1; n <= UpgradeMedia::pictureCount(); ++n) {
        auto picture = platform::ImageCodec::decode(UpgradeMedia::picture(n));
        // Leaving out an unreadable picture would shift every later one by a place and show the
        // wrong progress, so the whole screen fails instead.
        if (!picture) throw platform::Error("picture " + std::to_string(n) + " of the bar cannot be read");
        pictures.push_back(std::move(picture));
    }
    auto bar = std::make_shared<LoadBar>(std::move(pictures));
    place(*bar, element);
    return bar;
}

void LoadingScreen::showProgress(int picture, bool withPercent) {
    proBar_->gotoAndStop(picture);
    // Without withPercent the text keeps what it showed before, so bar and text can be driven
    // separately.
    if (withPercent) changePercentText(std::to_string(picture) + "%");
}

void LoadingScreen::changeInfo(const std::string& text) { tipsInfo_->setText(text); }

void LoadingScreen::changePercentText(const std::string& text) { jinduTF_->setText(text); }

const platform::MemberTable& LoadingScreen::classMembers() {
    using Args = platform::ValueList;
    static const auto table =
        platform::MemberTableOf<LoadingScreen>("LoadingScreen", &DrawingContainer::classMembers())
            .getter("TipsInfo", [](const LoadingScreen& s) { return s.tipsInfo_; })
            .getter("jinduTF", [](const LoadingScreen& s) { return s.jinduTF_; })
            .getter("proBar", [](const LoadingScreen& s) { return s.proBar_; })
            .method("UpdatePro", [](LoadingScreen& s, const Args& a) {
                s.showProgress(a.size() > 0 && !a[0].isNull() ? a[0].toInt() : 7,
                            a.size() > 1 && !a[1].isNull() ? a[1].toBool() : true);
            })
            .method("ChangInfo", [](LoadingScreen& s, const Args& a) { s.changeInfo(a.empty() ? "" : a[0].toString()); })
            .method("ChangJinDu", [](LoadingScreen& s, const Args& a) { s.changePercentText(a.empty() ? "" : a[0].toString()); });
    return table;
}

}  // namespace upgrade_screen
