#include "apps/demo_client/ClassroomClient.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "apps/demo_client/ClientLink.h"
#include "apps/demo_client/PluginArea.h"
#include "apps/demo_client/ToolTip.h"
#include "native_bridge/ZEvent.h"
#include "native_bridge/ZInstance.h"
#include "platform/core/Log.h"
#include "platform/core/MemberTable.h"
#include "platform/display/Stage.h"
#include "platform/io/Directory.h"
#include "toolkit/analyzer/LanguageAnalyzer.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/HxVBox.h"
#include "toolkit/manager/LanguageManager.h"
#include "toolkit/net/StepLoader.h"

namespace demo_client {
namespace {

using halvern::bitmapui::HxText;
using halvern::manager::LanguageManager;
using platform::Value;

constexpr const char* kLog = "[VEMO.wexa] ";
constexpr const char* kScreenShotCode = "Received_ScreenShot_Url";

// The text of the language table, or the fallback while it is missing.
std::string text(const char* id, const std::string& fallback, const platform::ValueList& args = {}) {
    // An empty translation counts as missing, so a label is not left blank when a fallback exists.
    const std::string translated = LanguageManager::getTranslation(id, args);
    return translated.empty() ? fallback : translated;
}

// The name a teacher knows a plug-in by, from the language table; its module name for a
// plug-in the screen has no tool for.
std::string toolName(const std::string& module) {
    static const std::pair<const char*, const char*> tools[] = {
        {"ConvexLens", "tool_lens"}, {"Protractor", "tool_protractor"}, {"Piano", "tool_piano"}};
    for (const auto& [name, id] : tools)
        if (module == name) return text(id, module);
    return module;
}

// A lesson's title: the first line of its file.
std::string lessonTitle(const std::filesystem::path& file) {
    const auto content = platform::Directory::readOnly(file.parent_path()).readText(file.filename().string());
    // A file that cannot be read is still listed, under its name without the extension.
    if (!content) return file.stem().string();
    // Without a line break find returns npos, and substr then takes the whole text as the title.
    const std::string line = content->substr(0, content->find('\n'));
    return line.empty() ? file.stem().string() : line;
}

}  // namespace

ClassroomClient::ClassroomClient() {
    setName("classroomClient");
    // The layout's components the screen works with; the reader fills only declared fields.
    for (const char* field : {"roleText", "statusText", "linkText", "lessonList", "pluginFrame"}) set(field, Value());
}

ClassroomClient::~ClassroomClient() {
    // The displayer is shared by all components, so it is cleared only while it is still this
    // screen's own; one set by someone else stays.
    if (toolTip_ && halvern::bitmapui::HxComponent::tipDisplayer() == toolTip_)
        halvern::bitmapui::HxComponent::setTipDisplayer(nullptr);
}

void ClassroomClient::MainInfo(const Value& bridge) {
    bridge_ = bridge;
    // The closing slash matters: clientPath joins strings and adds no separator of its own.
    clientFolder_ = bridge_.get("napath").toString() + bridge_.get("DocumentUrl").toString() + "/";
    settings_ = ClientSettings::read();
    platform::trace(std::string(kLog) + "MainInfo received the bridge; role " +
                    (settings_.teacher ? "teacher" : "student") + ", classroom \"" + settings_.classroom + "\"");
    // Set up before the loads begin, so results are heard even while the screen is still being
    // built; showStatus does nothing until the field exists.
    listenForScreenShots();
    // The push client id comes back through the launcher's forwarding to the "call" member.
    if (const Value father = bridge_.get("father"); father.isObject()) father.asObject()->call("DeviceStarGeTuiService");
    loadLanguage();
}

std::string ClassroomClient::clientPath(const std::string& relative) const { return clientFolder_ + relative; }

// The language table first, so the layout's labels are translated as it is built.
void ClassroomClient::loadLanguage() {
    // The load may end after the screen is gone. The callback holds a bare this, so it checks the
    // weak pointer before touching any member.
    std::weak_ptr<bool> alive = alive_;
    halvern::net::StepLoader::me().addLoad(
        clientPath("lang/zh_CN.txt"), Value([this, alive](const platform::ValueList& args) {
            if (alive.expired()) return;
            // A missing table is logged and no more: loadAtlas runs either way, and text() then
            // answers with its fallbacks.
            if (args.empty() || args[0].isNull()) {
                platform::trace(std::string(kLog) + "language table lang/zh_CN.txt not loaded");
            } else {
                language_ = std::make_unique<halvern::analyzer::LanguageAnalyzer>();
                language_->analyze(args[0]);
                LanguageManager::setup(*language_);
            }
            loadAtlas();
        }),
        false, halvern::net::StepLoader::TYPE_STRING);
}

void ClassroomClient::loadAtlas() {
    std::weak_ptr<bool> alive = alive_;
    // Shared by the success and the failure callback, so whichever comes first builds the layout
    // and a second call does nothing. A missing atlas therefore does not stop the screen.
    auto done = std::make_shared<bool>(false);
    const auto next = [this, alive, done] {
        if (alive.expired() || *done) return;
        *done = true;
        buildLayout();
    };
    halvern::bitmapui::HxStyle::initUI(
        clientPath("ui/classroom"), Value([next](const platform::ValueList&) { next(); }), nullptr, [next] {
            platform::trace(std::string(kLog) + "atlas ui/classroom not loaded");
            next();
        });
}

void ClassroomClient::buildLayout() {
    std::weak_ptr<bool> alive = alive_;
    // shared_from_this needs the screen to be owned by a shared_ptr by now, which rules out
    // running this chain from the constructor.
    halvern::bitmapui::HxComponent::getComponentByURL(
        clientPath("layouts/classroom.xml"), std::static_pointer_cast<ClassroomClient>(shared_from_this()),
        [this, alive] {
            if (!alive.expired()) onBuilt();
        });
}

void ClassroomClient::onBuilt() {
    const auto frame = get("pluginFrame").as<platform::DisplayObject>();
    if (!frame) {
        platform::trace(std::string(kLog) + "layouts/classroom.xml has no pluginFrame; the screen is not usable");
        return;
    }
    pluginArea_ = std::make_shared<PluginArea>(frame->width(), frame->height());
    pluginArea_->setX(frame->x());
    pluginArea_->setY(frame->y());
    addChild(pluginArea_);
    toolTip_ = std::make_shared<ToolTip>(1280, 800);
    toolTip_->init(std::static_pointer_cast<platform::DisplayContainer>(shared_from_this()));
    halvern::bitmapui::HxComponent::setTipDisplayer(toolTip_);
    showRole();
    showLessons();
    startLink();
    showLinkState();
    listenToPluginArea();
    showStatus(readyText());
    built_ = true;
    platform::trace(std::string(kLog) + "classroom screen built");
}

void ClassroomClient::showRole() {
    const auto field = get("roleText").as<HxText>();
    if (!field) return;
    const std::string role = settings_.teacher ? text("role_teacher", "教师") : text("role_student", "学生");
    std::string shown = role;
    // The bare classroom name is the fallback: for a teacher in classroom "3A" with neither text
    // in the table, the field shows "教师 · 3A".
    if (!settings_.classroom.empty()) shown += " · " + text("classroom", settings_.classroom, {Value(settings_.classroom)});
    field->setText(shown);
}

// One row per lesson file, in name order; an update that brings a lesson file adds a row.
void ClassroomClient::showLessons() {
    const auto list = get("lessonList").as<halvern::bitmapui::HxVBox>();
    if (!list) return;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code a missing lessons folder gives an empty range instead of an exception,
    // and the list ends up with the "no lessons" row.
    for (const auto& entry : std::filesystem::directory_iterator(clientPath("lessons"), error))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    // The directory gives its entries in no fixed order. Paths are compared as text, so
    // "lesson10.txt" comes before "lesson2.txt".
    std::sort(files.begin(), files.end());
    int number = 0;
    for (const auto& file : files) {
        // The number is the place in the sorted list, not one read from the file name, so a new
        // file can shift the numbers and row names after it.
        auto row = std::make_shared<HxText>(std::to_string(++number) + ". " + lessonTitle(file), 0x1B2A3A, -1, -1, 20);
        row->setName("lesson" + std::to_string(number));
        // A list that has no width yet would give rows of width 0, hence the fixed 220.
        row->setWidth(list->width() > 0 ? list->width() : 220);
        row->setHeight(34);
        list->addChild(row);
    }
    if (files.empty()) list->addChild(std::make_shared<HxText>(text("no_lessons", "暂无课程"), 0x6B7A8A, -1, -1, 20));
}

void ClassroomClient::startLink() {
    std::weak_ptr<bool> alive = alive_;
    // The state callback may come after the screen is gone, so it is guarded like the loads. It
    // takes the state for the log only; showLinkState asks the link again.
    link_ = ClientLink::create(settings_, pluginArea_, platform::Directory::readOnly(clientFolder_),
                               [this, alive](classroom::LinkState state) {
                                   if (alive.expired()) return;
                                   platform::trace(std::string(kLog) + "classroom link " + classroom::linkStateName(state));
                                   showLinkState();
                               });
}

void ClassroomClient::showStatus(const std::string& line) {
    if (const auto field = get("statusText").as<HxText>()) field->setText(line);
}

// Beside the tool bar, while there is a classroom link.
void ClassroomClient::showLinkState() {
    // Without a link the field keeps what the layout put there.
    const auto field = get("linkText").as<HxText>();
    if (!field || !link_) return;
    switch (link_->state()) {
    case classroom::LinkState::Up: field->setText(text("link_up", "课堂连接：已连接")); break;
    case classroom::LinkState::Connecting: field->setText(text("link_connecting", "课堂连接：正在连接")); break;
    case classroom::LinkState::Down: field->setText(text("link_down", "课堂连接已断开，正在重试")); break;
    }
}

// Whoever opened or closed it, the tool bar's own buttons, the plug-in's close button or
// the teacher's device, the status line says what is in use.
void ClassroomClient::listenToPluginArea() {
    std::weak_ptr<bool> alive = alive_;
    openedListener_ = platform::Subscription(
        pluginArea_, pluginArea_->addEventListener(PluginArea::OPENED, [this, alive](platform::Event&) {
            if (alive.expired()) return;
            const std::string tool = toolName(pluginArea_->openName());
            showStatus(text("status_open", "正在使用：" + tool, {Value(tool)}));
        }));
    closedListener_ = platform::Subscription(
        pluginArea_, pluginArea_->addEventListener(PluginArea::CLOSED, [this, alive](platform::Event&) {
            if (!alive.expired()) showStatus(readyText());
        }));
}

// A linked student cannot open tools: the teacher does.
std::string ClassroomClient::readyText() const {
    if (link_ && !link_->teacher()) return text("status_follow", "工具由老师打开");
    return text("status_ready", "请从工具栏选择一个工具");
}

// A linked student's plug-in area follows the teacher: its own tool bar neither opens nor
// closes plug-ins.
bool ClassroomClient::openPlugin(const std::string& name) {
    if (!pluginArea_) return false;
    if (link_ && !link_->teacher()) {
        showStatus(text("status_follow", "工具由老师打开"));
        return false;
    }
    const bool opened = pluginArea_->open(platform::Directory::readOnly(clientFolder_), name, settings_.teacher);
    if (opened && link_) link_->opened(name);
    const std::string tool = toolName(name);
    if (!opened) showStatus(text("status_refused", tool + " 无法打开", {Value(tool)}));
    return opened;
}

void ClassroomClient::closePlugin() {
    if (!pluginArea_ || pluginArea_->openName().empty()) return;
    if (link_ && !link_->teacher()) {
        showStatus(text("status_follow", "工具由老师打开"));
        return;
    }
    pluginArea_->close();
}

void ClassroomClient::showToast() {
    const Value toast = bridge_.get("ShowToast");
    // A bridge without this function makes the button do nothing.
    if (!toast.isFunction()) return;
    toast.call({Value(text("toast_text", "同学们好，准备上课")), Value(0)});
    platform::trace(std::string(kLog) + "toast shown");
}

void ClassroomClient::requestScreenShot() {
    const Value father = bridge_.get("father");
    if (!father.isObject()) return;
    // Only starts the shot: the result comes back later as an event, and until then the status
    // line says that it is under way.
    father.asObject()->call("DeviceScreenShot");
    platform::trace(std::string(kLog) + "screenshot requested");
    showStatus(text("status_shooting", "正在截图……"));
}

// The launcher does not forward screenshot results, so the screen hears them itself.
void ClassroomClient::listenForScreenShots() {
    const auto services = native_bridge::ZInstance::getInstance();
    if (!services) return;
    std::weak_ptr<bool> alive = alive_;
    screenShotListener_ = platform::Subscription(
        services, services->addEventListener(kScreenShotCode, [this, alive](platform::Event& event) {
            if (alive.expired()) return;
            // The cast lets through only events that carry data; another event type under the same
            // code is ignored.
            if (const auto* result = dynamic_cast<native_bridge::ZEvent*>(&event)) receiveResult(kScreenShotCode, result->data());
        }));
}

// Reached in two ways, from the screenshot listener and from the launcher through the "call"
// member. Each code is logged, but only the screenshot result changes the status line, with the
// payload itself as fallback text.
void ClassroomClient::receiveResult(const std::string& code, const std::string& payload) {
    platform::trace(std::string(kLog) + "call " + code + " " + payload);
    if (code == kScreenShotCode) showStatus(text("status_shot", payload, {Value(payload)}));
}

void ClassroomClient::announceExit() {
    platform::trace(std::string(kLog) + "announcing exit");
    // A screen that is not on a stage has nowhere to send the event, so only the log line remains.
    if (platform::Stage* s = stage()) s->dispatch("exit");
}

const platform::MemberTable& ClassroomClient::classMembers() {
    using C = ClassroomClient;
    using Args = platform::ValueList;
    const auto name = [](const Args& a) { return a.empty() ? std::string() : a[0].toString(); };
    // The layout's buttons call their handlers with the event type, which they ignore.
    static const auto table =
        platform::MemberTableOf<C>("ClassroomClient", &DrawingContainer::classMembers())
            .getter("ready", [](const C& c) { return c.built_; })
            .getter("pluginArea", [](const C& c) { return std::static_pointer_cast<platform::DisplayObject>(c.pluginArea_); })
            .method("MainInfo", [](C& c, const Args& a) { c.MainInfo(a.empty() ? Value() : a[0]); })
            .method("call", [](C& c, const Args& a) {
                c.receiveResult(a.size() > 0 ? a[0].toString() : "", a.size() > 1 ? a[1].toString() : "");
            })
            .method("exit", [](C& c, const Args&) { c.announceExit(); })
            .method("openPlugin", [name](C& c, const Args& a) { return Value(c.openPlugin(name(a))); })
            .method("closePlugin", [](C& c, const Args&) { c.closePlugin(); })
            .method("onLens", [](C& c, const Args&) { c.openPlugin("ConvexLens"); })
            .method("onProtractor", [](C& c, const Args&) { c.openPlugin("Protractor"); })
            .method("onPiano", [](C& c, const Args&) { c.openPlugin("Piano"); })
            .method("onClosePlugin", [](C& c, const Args&) { c.closePlugin(); })
            .method("onToast", [](C& c, const Args&) { c.showToast(); })
            .method("onScreenShot", [](C& c, const Args&) { c.requestScreenShot(); })
            .method("onExit", [](C& c, const Args&) { c.announceExit(); });
    return table;
}

}  // namespace demo_client
