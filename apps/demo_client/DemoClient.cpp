/*
 * Builds a fixed 1280 by 800 screen in the constructor, then fills it as the launcher calls in.
 * MainInfo() stores the bridge and lists its entries, and receiveResult() adds each native result
 * to a list that is shown again in full. Outside callers reach these methods by name through the
 * member table. The buttons work in the other direction, calling the bridge or dispatching on the
 * stage.
 */
#include "apps/demo_client/DemoClient.h"

#include "apps/demo_client/DemoButton.h"
#include "platform/core/Log.h"
#include "platform/core/MemberTable.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace demo_client {
namespace {

std::shared_ptr<platform::TextField> makeText(double x, double y, double width, double height, double size,
                                              std::uint32_t colour) {
    auto field = std::make_shared<platform::TextField>();
    platform::TextFormat format;
    format.font = "微软雅黑";
    format.size = size;
    format.color = colour;
    field->setDefaultTextFormat(format);
    field->setSelectable(false);
    field->setWordWrap(true);
    field->setMultiline(true);
    field->setX(x);
    field->setY(y);
    field->setWidth(width);
    field->setHeight(height);
    return field;
}

}  // namespace

DemoClient::DemoClient() { buildScreen(); }

DemoClient::~DemoClient() = default;

// Runs before any bridge exists, so it may only create the fields that showBridge() and
// showReceived() write to later. The title spans 22 to 78, inside the 96-high header band.
void DemoClient::buildScreen() {
    graphics().beginFill(0xF3F6FA);
    graphics().drawRect(0, 0, 1280, 800);
    graphics().endFill();
    graphics().beginFill(0x1F5FA8);
    graphics().drawRect(0, 0, 1280, 96);
    graphics().endFill();
    auto title = makeText(40, 22, 1000, 56, 36, 0xFFFFFF);
    title->setText("VEMO 示例客户端 · 启动器已交接");
    title->setName("title");
    addChild(title);
    bridgeText_ = makeText(60, 130, 760, 600, 22, 0x1B2A3A);
    bridgeText_->setName("bridgeText");
    addChild(bridgeText_);
    receivedText_ = makeText(860, 300, 380, 420, 20, 0x44566B);
    receivedText_->setName("receivedText");
    addChild(receivedText_);
    auto toastButton = std::make_shared<DemoButton>("提示", 0x2E8B57, [this] {
        // The bridge is looked up at click time because MainInfo() sets it after this button is
        // made. If it has no ShowToast function, the click does nothing.
        if (bridge_.get("ShowToast").isFunction()) bridge_.get("ShowToast").call({"你好，这是示例客户端的提示"});
    });
    // The 64-high buttons span 140 to 204 and 220 to 284, which keeps them clear of the results
    // text that starts at 300.
    toastButton->setX(900);
    toastButton->setY(140);
    addChild(toastButton);
    auto exitButton = std::make_shared<DemoButton>("退出", 0xC0392B, [this] { announceExit(); });
    exitButton->setX(900);
    exitButton->setY(220);
    addChild(exitButton);
    // Comes last because it needs receivedText_, and it puts the placeholder on the screen before
    // the first result.
    showReceived();
}

void DemoClient::MainInfo(const platform::Value& bridge) {
    bridge_ = bridge;
    platform::trace("[VEMO.wexa] MainInfo received the bridge");
    showBridge();
    // The push client id comes back through the launcher's forwarding to call().
    const platform::Value father = bridge_.get("father");
    // A bridge without a father object skips the request, and the screen works without it.
    if (father.isObject()) father.asObject()->call("DeviceStarGeTuiService");
}

// Functions and objects get a label instead of their content, and strings get quotes, so the text
// "1" can be told from the number 1.
std::string DemoClient::describe(const platform::Value& value) {
    switch (value.type()) {
        case platform::Value::Type::Function: return "(操作)";
        case platform::Value::Type::Object: return "(对象 " + value.asObject()->className() + ")";
        case platform::Value::Type::String: return "\"" + value.asString() + "\"";
        default: return value.toString();
    }
}

void DemoClient::showBridge() {
    std::string text = "桥接对象 (bridge):\n";
    // If the bridge is not a map, only the heading is shown.
    if (bridge_.isMap()) {
        for (const auto& [key, value] : bridge_.asMap()) text += "  " + key + " = " + describe(value) + "\n";
    }
    bridgeText_->setText(text);
}

void DemoClient::receiveResult(const std::string& code, const std::string& payload) {
    platform::trace("[VEMO.wexa] call " + code + " " + payload);
    // Stored before the redraw, which reads the whole list. Entries are not removed, so the text
    // grows with each result.
    received_.push_back(code + ": " + payload);
    showReceived();
}

void DemoClient::showReceived() {
    std::string text = "收到的原生结果:\n";
    if (received_.empty()) text += "  (暂无)";
    for (const auto& line : received_) text += "  " + line + "\n";
    receivedText_->setText(text);
}

void DemoClient::announceExit() {
    platform::trace("[VEMO.wexa] announcing exit");
    // There is no stage until the screen is on the display list; before that only the trace line
    // is written.
    if (platform::Stage* s = stage()) s->dispatch("exit");
}

const platform::MemberTable& DemoClient::classMembers() {
    using Args = platform::ValueList;
    // Built on the first call and shared by all instances. Missing arguments are filled in: "call"
    // with just a code passes an empty payload, and "MainInfo" with none passes a default Value.
    static const auto table =
        platform::MemberTableOf<DemoClient>("DemoClient", &Sprite::classMembers())
            .method("MainInfo", [](DemoClient& c, const Args& a) { c.MainInfo(a.empty() ? platform::Value() : a[0]); })
            .method("call", [](DemoClient& c, const Args& a) {
                c.receiveResult(a.size() > 0 ? a[0].toString() : "", a.size() > 1 ? a[1].toString() : "");
            })
            .method("exit", [](DemoClient& c, const Args&) { c.announceExit(); });
    return table;
}

}  // namespace demo_client
