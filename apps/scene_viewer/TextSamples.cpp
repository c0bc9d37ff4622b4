/*
 * Adds the title directly to the stage and the text samples to the card that Scene::build() must
 * already have put there. Fields are made by addField(), which addInput() extends into an editable
 * box, with their look supplied by format(). The parents own the fields, and only the link
 * listener runs later.
 */
#include "TextSamples.h"

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TextField.h"

namespace scene_viewer {
namespace {

using platform::TextField;
using platform::TextFormat;

constexpr double kPanelInset = 24;
// Repeats the card width of Scene.cpp, which is private to that file; it leaves 388 - 48 = 340 for
// the fields.
constexpr double kPanelWidth = 388 - 2 * kPanelInset;
constexpr double kContentTop = 56;

TextFormat format(double size, std::uint32_t color, bool bold = false) {
    TextFormat f;
    f.font = "DejaVu Sans";
    f.size = size;
    f.color = color;
    f.bold = bold;
    return f;
}

std::shared_ptr<TextField> addField(platform::DisplayContainer& parent, const std::string& name, double y,
                                    double height, const TextFormat& look) {
    auto field = std::make_shared<TextField>();
    field->setName(name);
    // Set before the callers add any text, since a default format applies to text set after it.
    field->setDefaultTextFormat(look);
    field->setX(kPanelInset);
    field->setY(y);
    field->setWidth(kPanelWidth);
    field->setHeight(height);
    parent.addChild(field);
    return field;
}

// An editable field on a light box, so it reads as something to type into.
std::shared_ptr<TextField> addInput(platform::DisplayContainer& parent, const std::string& name, double y) {
    auto field = addField(parent, name, y, 30, format(15, 0x1E2A44));
    field->setMode(platform::TextFieldMode::Input);
    field->setBorder(true);
    field->setBorderColor(0x9AA5BD);
    field->setBackground(true);
    field->setBackgroundColor(0xFFFFFF);
    return field;
}

}  // namespace

void addTextSamples(platform::Stage& stage) {
    auto title = std::make_shared<TextField>();
    title->setName("title");
    title->setDefaultTextFormat(format(26, 0xFFFFFF, true));
    // The title gets no width or height, unlike the panel's fields: its size follows the text.
    title->setFit(platform::TextFit::Left);
    title->setText("Scene viewer · 场景预览");
    title->setX(128);
    title->setY(38);
    stage.addChild(title);

    // The cast gives null both when no child has this name and when that child is no container.
    // The title stays, and only the samples are left out.
    auto panel = std::dynamic_pointer_cast<platform::DisplayContainer>(stage.getChildByName("textPanel"));
    if (!panel) return;

    auto plain = addField(*panel, "plainText", kContentTop, 26, format(17, 0x1E2A44, true));
    plain->setText("Plain text in DejaVu Sans");

    // The offsets stack the fields without overlap: this one spans y 90 to 138, the inputs 148 to
    // 178 and 188 to 218, and the last sample 232 to 296 of the card's 316.
    auto html = addField(*panel, "htmlText", kContentTop + 34, 48, format(15, 0x1E2A44));
    html->setWordWrap(true);
    html->setMultiline(true);
    html->setHtmlText("HTML: <font color='#FF6B6B'><b>red bold</b></font>, <i>italic</i>, "
                      "<u><a href='event:hello'><font color='#4D96FF'>a link</font></a></u>");
    html->addEventListener(platform::TextEvent::LINK, [](platform::Event& event) {
        auto& link = static_cast<platform::TextEvent&>(event);
        platform::trace("[scene] link: " + link.text());
    });

    auto input = addInput(*panel, "inputText", kContentTop + 92);
    input->setText("Type here…");
    auto password = addInput(*panel, "passwordText", kContentTop + 132);
    password->setDisplayAsPassword(true);
    password->setText("secret");

    auto chinese = addField(*panel, "chineseText", kContentTop + 176, 64, format(20, 0x845EC2));
    chinese->setWordWrap(true);
    chinese->setMultiline(true);
    // Replaces the format given to addField(), as format() always names DejaVu Sans; only the font
    // differs. It has to precede setText() to take effect on the text.
    chinese->setDefaultTextFormat([] {
        auto f = format(20, 0x845EC2);
        f.font = "微软雅黑";
        return f;
    }());
    chinese->setText("正在为您打开下载，请稍候。中文文字显示正常。");
}

}  // namespace scene_viewer
