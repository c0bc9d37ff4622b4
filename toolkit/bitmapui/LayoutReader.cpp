/*
 * Loads layout documents one at a time and turns their elements into components placed in a host
 * container. A request is started or queued; when its root arrives, the elements are counted and
 * then walked in order, each built through the schema found under its name. An include pauses the
 * walk until its own document has arrived and been placed. The end of a document, complete or
 * failed, starts the next request. The steps share the state of the current toolkit context, where
 * a serial number lets late answers for ended documents be ignored.
 */
#include "toolkit/bitmapui/LayoutReader.h"

#include <map>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/display/DisplayContainer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/AttributeText.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxBitmap.h"
#include "toolkit/bitmapui/HxBitmapNumber.h"
#include "toolkit/bitmapui/HxButton.h"
#include "toolkit/bitmapui/HxButtonGroup.h"
#include "toolkit/bitmapui/HxCharacter.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/HxFlyBox.h"
#include "toolkit/bitmapui/HxFrameMovie.h"
#include "toolkit/bitmapui/HxHBox.h"
#include "toolkit/bitmapui/HxImageBox.h"
#include "toolkit/bitmapui/HxLoop.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"
#include "toolkit/bitmapui/HxRadioBtn.h"
#include "toolkit/bitmapui/HxReel.h"
#include "toolkit/bitmapui/HxSelecter.h"
#include "toolkit/bitmapui/HxShape.h"
#include "toolkit/bitmapui/HxTable.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/HxVBox.h"
#include "toolkit/bitmapui/HxWindow.h"
#include "toolkit/bitmapui/IHxContainer.h"
#include "toolkit/bitmapui/LayoutLimits.h"
#include "toolkit/bitmapui/IHxEditor.h"
#include "toolkit/bitmapui/LayoutReaderState.h"
#include "toolkit/bitmapui/NSEditor.h"
#include "toolkit/bitmapui/ToolkitContext.h"
#include "toolkit/net/StepLoader.h"
#include "toolkit/net/XmlResult.h"

namespace halvern::bitmapui {

using platform::Value;
using platform::XmlElement;

namespace {

constexpr const char* kInclude = "HxInclude";
constexpr const char* kLib = "HxLib";
// Containers nest deeper than any real screen only in a hostile document; refusing it keeps
// the build off the end of the stack.
constexpr int kMaxNesting = 64;

using Request = LayoutRequest;
using ReaderState = LayoutReaderState;

ReaderState& state() { return ToolkitContext::current().reader(); }

// Element name -> the schema of the class it builds; registerElement adds a program's own.
std::map<std::string, const ComponentSchema*, std::less<>>& dispatchTable() {
    static std::map<std::string, const ComponentSchema*, std::less<>> table = {
        {"HxBitmap", &HxBitmap::classSchema()},
        {"HxBitmapNumber", &HxBitmapNumber::classSchema()},
        {"HxButton", &HxButton::classSchema()},
        {"HxButtonGroup", &HxButtonGroup::classSchema()},
        {"HxCharacter", &HxCharacter::classSchema()},
        {"HxFlyBox", &HxFlyBox::classSchema()},
        {"HxFrameMovie", &HxFrameMovie::classSchema()},
        {"HxHBox", &HxHBox::classSchema()},
        {"HxImageBox", &HxImageBox::classSchema()},
        {"HxLoop", &HxLoop::classSchema()},
        {"HxMirrorBox", &HxMirrorBox::classSchema()},
        {"HxMirrorLoop", &HxMirrorLoop::classSchema()},
        {"HxRadioBtn", &HxRadioBtn::classSchema()},
        {"HxReel", &HxReel::classSchema()},
        {"HxSelecter", &HxSelecter::classSchema()},
        {"HxShape", &HxShape::classSchema()},
        {"HxTable", &HxTable::classSchema()},
        {"HxText", &HxText::classSchema()},
        {"HxVBox", &HxVBox::classSchema()},
        {"HxWindow", &HxWindow::classSchema()},
    };
    return table;
}

void start(Request request);
void buildRoot();

// Clears the reader before taking the next request, since start may run a whole document, and so
// re-enter finish, before it returns.
void finish() {
    ReaderState& s = state();
    s.root = XmlElement();  // released: a pooled document stays in the loader's pool
    s.rootStep = 0;
    s.pausedFor = 0;
    s.expectingInclude = false;
    s.current = Request();
    s.busy = false;
    if (!s.waitList.empty()) {
        // Moved out and popped first; a nested finish would otherwise find the same request at the
        // front again.
        Request next = std::move(s.waitList.front());
        s.waitList.pop_front();
        start(std::move(next));
    }
}

// The document ends: its completion callback is dropped, the components placed stay.
void fail(const std::string& error) {
    platform::trace("[HxComponent] 处理配置文件" + state().current.url + "失败，报错信息：\n" + error);
    finish();
}

// Turns a std::exception from a step into the end of the current document, so that the queue goes
// on; other exception types pass through.
void guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void complete() {
    ReaderState& s = state();
    // Moved to a local so that the function stays alive while it runs, even if the call replaces
    // s.current as reset does.
    const std::function<void()> onComplete = std::move(s.current.onComplete);
    // Still busy during the call: a request it makes waits for the finish.
    if (onComplete) {
        // An exception from the callback is only logged: finish must still run, or busy would stay
        // set and the queue would stall.
        try {
            onComplete();
        } catch (const std::exception& e) {
            platform::trace("[HxComponent] 处理配置文件" + s.current.url + "失败，报错信息：\n" + e.what());
        }
    }
    finish();
}

// Runs at each entry of buildRoot and again after an include placed within the walk, so a document
// with two includes applies these values three times, the drawBg call among them.
void applyRootAttributes() {
    ReaderState& s = state();
    platform::DisplayContainer& c = *s.current.container;
    const XmlElement& root = s.root;
    if (c.has("_realWidth")) {
        c.set("_realWidth", root.int32Attribute("width"));
        if (c.has("_realHeight")) c.set("_realHeight", root.int32Attribute("height"));
    }
    if (c.has("_drag_switch")) c.set("_drag_switch", root.int32Attribute("drag") != 0);
    if (const std::string bg = root.attribute("bgImg"); !bg.empty() && c.has("drawBg")) c.call("drawBg", {bg});
    const double flyX = AttributeText::read(root, "flyx", AttributeKind::Number).toNumber();
    const double flyY = AttributeText::read(root, "flyy", AttributeKind::Number).toNumber();
    // One positive value is enough: flyx 0 with flyy 30 takes this branch and leaves x and y
    // unread. Otherwise x and y apply, unless both are 0, which keeps the container where it is.
    if (c.has("_flyX") && (flyX > 0 || flyY > 0)) {
        c.set("_flyX", flyX);
        if (c.has("_flyY")) c.set("_flyY", flyY);
    } else if (const int x = root.int32Attribute("x"), y = root.int32Attribute("y"); x != 0 || y != 0) {
        c.setX(x);
        c.setY(y);
    }
    if (c.has("_autoFix")) {
        s.autoFix = root.int32Attribute("autoFix") != 0;
        c.set("_autoFix", s.autoFix);
    }
    if (const std::string name = root.attribute("name"); !name.empty() && name.find("instance") == std::string::npos)
        c.setName(name);
    s.nameString = root.attribute("nameString");
}

// Builds the root's elements from where the walk stopped; pauses at an HxInclude until it
// arrives. An include that arrives at once (pooled) lets the walk go on in this loop.
void buildRoot() {
    ReaderState& s = state();
    // Kept to notice, after an include, that this document has ended and another has taken over
    // the state.
    const std::uint64_t serial = s.serial;
    const std::vector<XmlElement> elements = s.root.children();
    applyRootAttributes();
    while (s.rootStep < elements.size()) {
        // Advanced before the element is built, so that a resumed walk starts after the include:
        // one at index 2 leaves rootStep at 3.
        const XmlElement element = elements[s.rootStep++];
        if (element.name() == kInclude) {
            // Set before the call because a pooled include is answered inside it: requestInclude
            // consumes expectingInclude, onIncludeArrived checks pausedFor, and walkingToInclude
            // makes resumeWithInclude report back through includePlaced.
            s.pausedFor = serial;
            s.expectingInclude = true;
            s.walkingToInclude = true;
            s.includePlaced = false;
            LayoutReader::getCompoentByXML(element, s.current.container, "", s.nameString);
            s.walkingToInclude = false;
            // Not arrived yet (its arrival resumes the walk), or the document has ended.
            if (!s.includePlaced || !s.busy || s.serial != serial) return;
            s.includePlaced = false;
            applyRootAttributes();
            continue;
        }
        // At this level an element that yields no component is skipped, while buildChildren and
        // resumeWithInclude throw for one.
        if (const auto component = LayoutReader::getCompoentByXML(element, s.current.container, "", s.nameString))
            s.current.container->addChild(component);
    }
    complete();
}

// Counts the elements below root into the document's total; fails the document before
// any of them is built when the total passes the limit.
void admitElements(const XmlElement& root) {
    ReaderState& s = state();
    const std::size_t limit = LayoutLimits::current().elementsPerDocument;
    // A worklist instead of recursion, so the depth of the document costs no stack here.
    std::vector<XmlElement> pending{root};
    while (!pending.empty()) {
        const XmlElement element = std::move(pending.back());
        pending.pop_back();
        for (XmlElement& child : element.children()) {
            // The total carries on over includes: with a limit of 5000, a document of 4990
            // elements may include 10 more, and the 11th throws.
            if (++s.elements > limit)
                throw platform::Error("[HxComponent] the document has more than the " + std::to_string(limit) +
                                      " elements a document may have");
            pending.push_back(std::move(child));
        }
    }
}

void onRootArrived(std::uint64_t serial, const Value& result) {
    ReaderState& s = state();
    if (!s.busy || serial != s.serial) return;
    guarded([&] {
        const auto xml = result.as<net::XmlResult>();
        if (!xml || xml->root().isNull()) throw platform::Error("配置文件为空或无法解析");
        if (!s.current.container) throw platform::Error("没有用于放置组件的容器");
        s.elements = 0;
        admitElements(xml->root());
        s.root = xml->root();
        s.rootStep = 0;
        s.includeHandler = nullptr;  // the reader's own handling
        buildRoot();
    });
}

void start(Request request) {
    ReaderState& s = state();
    s.busy = true;
    s.current = std::move(request);
    const std::uint64_t serial = ++s.serial;
    // Copied because an answer given inside addLoad can finish the document and replace s.current.
    const std::string url = s.current.url;
    if (url.empty()) {  // the loader answers nothing for no address: the document is empty
        onRootArrived(serial, Value());
        return;
    }
    net::StepLoader::me().addLoad(
        url, Value([serial](const platform::ValueList& args) { onRootArrived(serial, args.empty() ? Value() : args[0]); }),
        s.current.cached, net::StepLoader::TYPE_XML);
}

// The reader's own include handling: the included elements go into the container of the
// document being built, in the included document's namespace; then the walk resumes.
void resumeWithInclude(const XmlElement& includedRoot) {
    ReaderState& s = state();
    const std::string includedNamespace = includedRoot.attribute("nameString");
    admitElements(includedRoot);
    for (const XmlElement& element : includedRoot.children()) {
        const auto component = LayoutReader::getCompoentByXML(element, s.current.container, "", includedNamespace);
        // Thrown for an include inside an include, and equally for a name without a schema or a
        // create that returned null; the components placed before it stay.
        if (!component) throw platform::Error("[HxComponent] 不支持多层包含");
        s.current.container->addChild(component);
    }
    // Within the walk, buildRoot is still on the stack and its loop goes on; calling it here would
    // nest once more for each pooled include.
    if (s.walkingToInclude) s.includePlaced = true;
    else buildRoot();
}

void onIncludeArrived(bool forRoot, std::uint64_t serial, const Value& result) {
    ReaderState& s = state();
    // A fresh copy: the pooled document itself stays untouched in the loader's pool.
    const auto xml = result.as<net::XmlResult>();
    const platform::XmlDocument included = xml ? xml->document().copy() : platform::XmlDocument();
    if (forRoot) {
        if (!s.busy || s.serial != serial || s.pausedFor != serial) return;  // its document is gone
        // Cleared before the walk resumes: buildRoot may set it again for the next include, and
        // clearing it afterwards would make that arrival be dropped.
        s.pausedFor = 0;
        guarded([&] { resumeWithInclude(included.root()); });
        return;
    }
    // Requested outside the walk of a root: inside a document it fails that document, so
    // only an include built directly (no document under way) reaches the handler.
    if (s.busy || !s.includeHandler) return;
    try {
        s.includeHandler(included.root());
    } catch (const std::exception& e) {
        platform::trace(std::string("[HxComponent] 处理包含文档失败，报错信息：\n") + e.what());
    }
}

void requestInclude(const std::string& address) {
    ReaderState& s = state();
    const bool forRoot = s.expectingInclude;
    // Consumed at once, so that only an include the walk itself reached counts as the root's; one
    // met inside a component finds it false.
    s.expectingInclude = false;
    const std::uint64_t serial = s.serial;
    if (address.empty()) {  // nothing to fetch: an empty included document
        onIncludeArrived(forRoot, serial, Value());
        return;
    }
    net::StepLoader::me().addLoad(address, Value([forRoot, serial](const platform::ValueList& args) {
                                      onIncludeArrived(forRoot, serial, args.empty() ? Value() : args[0]);
                                  }),
                                  true, net::StepLoader::TYPE_XML);
}

}  // namespace

// --- public face

void LayoutReader::getComponentByURL(const std::string& url,
                                     std::shared_ptr<platform::DisplayContainer> container,
                                     std::function<void()> onComplate, bool cached) {
    ReaderState& s = state();
    Request request{url, std::move(container), std::move(onComplate), cached};
    // Requests wait in order of arrival. With the reader idle, the document may already have ended
    // when this returns, as with an empty url, which fails inside start.
    if (s.busy) {
        s.waitList.push_back(std::move(request));
        platform::trace("[HxComponent] 正在执行" + s.current.url + "的加载，新的加载将稍后进行。");
        return;
    }
    start(std::move(request));
}

// Builds one element and everything below it, but leaves adding the component to the caller. Null
// stands for an include, whose content arrives separately, for a name without a usable schema, or
// for a create that returned nothing, as HxWindow's does for a window too large for a picture.
std::shared_ptr<HxComponent> LayoutReader::getCompoentByXML(const XmlElement& xml,
                                                            std::shared_ptr<platform::DisplayContainer> container,
                                                            const std::string& projPath,
                                                            const std::string& nameString) {
    HxComponent::setProjectPath(projPath);
    const std::string elementName = xml.name();
    if (elementName == kInclude) {
        requestInclude(projPath + xml.attribute("src"));
        return nullptr;
    }
    const ComponentSchema* schema = elementSchema(elementName);
    if (!schema || !schema->hasElement()) return nullptr;
    const LayoutContext context{xml, std::move(container), projPath, nameString};
    const auto component = schema->create(context);
    if (!component) return nullptr;

    const platform::XmlAttributes& attributes = context.attributes();
    component->setX(AttributeText::read(attributes, "x", AttributeKind::Number).toNumber());
    component->setY(AttributeText::read(attributes, "y", AttributeKind::Number).toNumber());
    const std::string name(attributes.get("name"));
    component->setName(name);
    // Only a data field takes the component: a name that is also a host method or property
    // (x, drawBg) must neither fail the document nor overwrite it.
    if (context.container && !name.empty() && context.container->hasField(name))
        context.container->set(name, Value(component));

    // Position, name and binding are set by now, so the schema's steps can rely on them; children
    // follow when the component's own attributes have been read.
    schema->read(*component, context);
    if (schema->readsChildren()) buildChildren(*component, context);

    // Taken after the schema's steps and the children, so a position they changed is the one
    // recorded.
    component->startX = component->x();
    component->startY = component->y();
    component->setMoveAction(AttributeText::int32(AttributeText::read(attributes, "moveAction", AttributeKind::Int32)));
    component->setRelPos(std::string(attributes.get("relx")), std::string(attributes.get("rely")), state().autoFix);
    return component;
}

// Lasts until the next document's root is admitted or reset is called, as both clear the handler;
// set it after loading documents and before building an include directly.
void LayoutReader::setIncludeParser(IncludeHandler parser) { state().includeHandler = std::move(parser); }

// HxComponent's face of the reader.
void HxComponent::getComponentByURL(const std::string& url, std::shared_ptr<platform::DisplayContainer> container,
                                    std::function<void()> onComplate, bool cached) {
    LayoutReader::getComponentByURL(url, std::move(container), std::move(onComplate), cached);
}

std::shared_ptr<HxComponent> HxComponent::getCompoentByXML(const XmlElement& xml,
                                                           std::shared_ptr<platform::DisplayContainer> container,
                                                           const std::string& projPath, const std::string& nameString) {
    return LayoutReader::getCompoentByXML(xml, std::move(container), projPath, nameString);
}

void HxComponent::setIncludeParser(std::function<void(const XmlElement& root)> parser) {
    LayoutReader::setIncludeParser(std::move(parser));
}

// Stores the address, not a copy, so the schema must stay valid for as long as elements are built;
// the static ones behind classSchema do. A name already in the table is replaced, built-in
// elements included.
void LayoutReader::registerElement(const std::string& elementName, const ComponentSchema& schema) {
    if (elementName == kInclude || elementName == kLib)
        throw platform::Error("[HxComponent] " + elementName + " is the reader's own element");
    dispatchTable()[elementName] = &schema;
}

const ComponentSchema* LayoutReader::elementSchema(std::string_view elementName) {
    const auto& table = dispatchTable();
    const auto it = table.find(elementName);
    return it == table.end() ? nullptr : it->second;
}

bool LayoutReader::busy() { return state().busy; }
std::size_t LayoutReader::waitingRequests() { return state().waitList.size(); }
bool LayoutReader::autoFix() { return state().autoFix; }

// Abandons the current and the waiting documents without running their completion callbacks;
// components already placed stay. The serial is raised rather than zeroed, since a repeated number
// could let an old answer match a new document.
void LayoutReader::reset() {
    ReaderState& s = state();
    s.waitList.clear();
    s.root = XmlElement();
    s.current = Request();
    s.busy = false;
    s.rootStep = 0;
    s.pausedFor = 0;
    s.expectingInclude = false;
    s.walkingToInclude = false;
    s.includePlaced = false;
    s.autoFix = false;
    s.includeHandler = nullptr;
    ++s.serial;  // whatever is still on its way is dropped
}

// --- steps shared by component elements

void LayoutReader::buildChildren(HxComponent& parent, const LayoutContext& context) {
    // Counts the calls now on the stack, not the elements built. The test comes before Level
    // raises it, so 64 levels pass and the 65th throws. Level's destructor lowers it on an
    // exception too; otherwise a failed document would use up depth for the ones after it.
    static int nesting = 0;
    if (nesting >= kMaxNesting) throw platform::Error("[HxComponent] 布局嵌套过深");
    struct Level {
        Level() { ++nesting; }
        ~Level() { --nesting; }
    } level;
    // Parents that are also an IHxContainer, such as HxWindow, take children through that
    // interface; the others take them through their own addChild.
    auto* holder = dynamic_cast<IHxContainer*>(&parent);
    for (const XmlElement& element : context.element.children()) {
        const auto child = getCompoentByXML(element, context.container, context.projPath, context.nameString);
        if (!child) {
            if (element.name() == kInclude) throw platform::Error("[HxComponent] 不支持多层包含");
            throw platform::Error("[HxComponent] " + parent.schema().className() + "中的元素" + element.name() +
                                  "无法创建");
        }
        if (holder) holder->addChild(child);
        else parent.addChild(child);
        // The child's own subtree is already built here, so the innermost components reach the
        // editor first. Components directly under the document's root are not handed over by this
        // loop.
        if (const auto& editor = NSEditor::editor()) editor->configListener(child);
    }
}

}  // namespace halvern::bitmapui
