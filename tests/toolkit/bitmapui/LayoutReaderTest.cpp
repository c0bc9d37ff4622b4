/*
 * Takes layout documents from XML files to built display trees, and components back to export
 * text. Most tests write their documents to disk, request them by URL and run the loop until the
 * callback fires or the reader is idle; a document that fails logs a message and leaves its
 * callback uncalled. The reader handles one document at a time and its state is shared, so a later
 * request waits for the earlier one. Host classes expose named members through a member table,
 * where root attributes, component names and listener names are looked up. A few tests hand a
 * parsed element straight to the reader and get the component back.
 */
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "ToolkitTest.h"
#include "platform/core/MemberTable.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/analyzer/LanguageAnalyzer.h"
#include "toolkit/bitmapui/IHxEditor.h"
#include "toolkit/bitmapui/LayoutLimits.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/bitmapui/NSEditor.h"
#include "toolkit/manager/LanguageManager.h"
#include "toolkit/ui/IProBindingContainer.h"
#include "toolkit/ui/IProBindingSupport.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::Value;
using platform::ValueList;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A host container with the members a layout's root and elements look for.
class TestHost : public platform::DrawingContainer {
public:
    int realWidth = 0, realHeight = 0;
    double flyX = 0, flyY = 0;
    bool autoFix = false, drag = false;
    std::vector<std::string> backgrounds;
    // A Value and not a typed pointer, so that the reader can store whatever component carries
    // this name.
    Value okButton;
    int okCalls = 0;

    static const platform::MemberTable& classMembers() {
        // Built once, on first use, and chained to DrawingContainer's table, so inherited members
        // such as the position are found by name too. The strings are the names the reader looks
        // for; they differ from the C++ fields and must stay as they are.
        static const auto table = platform::MemberTableOf<TestHost>("TestHost", &DrawingContainer::classMembers())
                                      .field("_realWidth", &TestHost::realWidth)
                                      .field("_realHeight", &TestHost::realHeight)
                                      .field("_flyX", &TestHost::flyX)
                                      .field("_flyY", &TestHost::flyY)
                                      .field("_autoFix", &TestHost::autoFix)
                                      .field("_drag_switch", &TestHost::drag)
                                      .field("okButton", &TestHost::okButton)
                                      .method("drawBg", [](TestHost& h, const ValueList& a) {
                                          h.backgrounds.push_back(a.at(0).toString());
                                      })
                                      .method("onOk", [](TestHost& h, const ValueList&) { ++h.okCalls; });
        return table;
    }

protected:
    // Lookups on an instance go through this override; without it the host would show only the
    // members of its base class.
    const platform::MemberTable& members() const override { return classMembers(); }
};

// A container that also collects bindings. The reader has to discover the second interface on the
// object it is given, since it receives only a display container.
class BindingHost : public platform::DrawingContainer, public ui::IProBindingContainer {
public:
    std::vector<std::shared_ptr<ui::IProBindingSupport>> binders;
    void addBinder(const std::shared_ptr<ui::IProBindingSupport>& binder) override { binders.push_back(binder); }
};

// Notes the names in the order in which components are configured, so a test can check both which
// ones reached the editor and when.
class RecordingEditor : public IHxEditor {
public:
    std::vector<std::string> configured;
    void configListener(const std::shared_ptr<HxComponent>& target) override { configured.push_back(target->name()); }
    void unconfigListener(const std::shared_ptr<HxComponent>&) override {}
};

class LayoutReaderTest : public ToolkitTest {
protected:
    // Builds the document and waits until its callback ran (or the reader went idle).
    bool build(const std::string& url, const std::shared_ptr<platform::DisplayContainer>& container,
               bool cached = false) {
        // Captured by reference by the callback, so it is valid only while this call runs. The
        // result tells success from failure: the loop also stops when the reader goes idle or
        // after 5000 ms, and then the flag is still false.
        bool done = false;
        HxComponent::getComponentByURL(url, container, [&] { done = true; }, cached);
        loop().runUntil([&] { return done || !LayoutReader::busy(); }, 5000);
        return done;
    }
    // Names in display order, so a comparison with ElementsAre checks the placing as well as the
    // presence.
    static std::vector<std::string> childNames(const platform::DisplayContainer& c) {
        std::vector<std::string> names;
        for (const auto& child : c.children()) names.push_back(child->name());
        return names;
    }
    // The name and the extra attributes are pasted in unescaped; callers must pass text that is
    // already valid inside a single-quoted attribute.
    static std::string widget(const std::string& name, const std::string& extra = "") {
        return "<TestWidget name='" + name + "' " + extra + "/>";
    }

    std::shared_ptr<TestHost> host_ = std::make_shared<TestHost>();
};

TEST_F(LayoutReaderTest, SecondRequestWaitsAndIsBuiltIntoItsOwnContainer) {
    writeFile("a.xml", "<root>" + widget("one") + "</root>");
    writeFile("b.xml", "<root>" + widget("two") + "</root>");
    auto first = std::make_shared<platform::DrawingContainer>();
    auto second = std::make_shared<platform::DrawingContainer>();
    std::vector<std::string> order;
    HxComponent::getComponentByURL("a.xml", first, [&] {
        order.push_back("a");
        // Inside the first callback the second container must still be empty, which shows that b
        // is not built alongside a.
        EXPECT_EQ(second->numChildren(), 0);
    });
    HxComponent::getComponentByURL("b.xml", second, [&] { order.push_back("b"); });
    // Logged during the second call itself, before the loop has run.
    EXPECT_TRUE(log().contains("[HxComponent] 正在执行a.xml的加载，新的加载将稍后进行。"));
    waitFor([&] { return order.size() == 2; });
    EXPECT_THAT(order, ElementsAre("a", "b"));
    EXPECT_THAT(childNames(*first), ElementsAre("one"));
    EXPECT_THAT(childNames(*second), ElementsAre("two"));
    EXPECT_FALSE(LayoutReader::busy());
}

TEST_F(LayoutReaderTest, RootAttributesConfigureTheHost) {
    // The attributes take different ways into the host: the sizes, drag and autoFix fill fields,
    // bgImg becomes a call of drawBg with the path, and autoFix also sets the reader's own flag.
    // nameString is not kept by the host but handed to each element as its atlas namespace.
    writeFile("root.xml",
              "<root width='640' height='480' drag='1' bgImg='ui/bg.png' autoFix='1' name='mainScreen' nameString='ns'>" +
                  widget("w") + "</root>");
    ASSERT_TRUE(build("root.xml", host_));
    EXPECT_EQ(host_->realWidth, 640);
    EXPECT_EQ(host_->realHeight, 480);
    EXPECT_TRUE(host_->drag);
    EXPECT_THAT(host_->backgrounds, ElementsAre("ui/bg.png"));
    EXPECT_TRUE(host_->autoFix);
    EXPECT_TRUE(LayoutReader::autoFix());
    EXPECT_EQ(host_->name(), "mainScreen");
    const auto w = std::dynamic_pointer_cast<TestWidget>(host_->getChildAt(0));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->atlasNamespace, "ns");
}

// One root name and the name the host should have after the build.
struct RootNameCase {
    const char* name;
    const char* expected;
};

class RootNameTest : public LayoutReaderTest, public ::testing::WithParamInterface<RootNameCase> {};

TEST_P(RootNameTest, NamesHoldingInstanceAreIgnored) {
    writeFile("n.xml", std::string("<root name='") + GetParam().name + "'/>");
    // A known earlier name tells an ignored attribute from one that was applied. A name is ignored
    // when it is empty or holds "instance" anywhere, as myinstanceBox shows.
    host_->setName("before");
    ASSERT_TRUE(build("n.xml", host_));
    EXPECT_EQ(host_->name(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, RootNameTest,
                         ::testing::Values(RootNameCase{"instance12", "before"}, RootNameCase{"myinstanceBox", "before"},
                                           RootNameCase{"", "before"}, RootNameCase{"lesson", "lesson"}));

TEST_F(LayoutReaderTest, FlyValuesAreStoredInsteadOfMovingTheHost) {
    // The host has the fly fields, so flyx and flyy go there, and x='30' y='40' are not applied at
    // all. A container without those fields takes the position instead.
    writeFile("fly.xml", "<root flyx='5' flyy='0' x='30' y='40'/>");
    ASSERT_TRUE(build("fly.xml", host_));
    EXPECT_EQ(host_->flyX, 5);
    EXPECT_EQ(host_->x(), 0);
    EXPECT_EQ(host_->y(), 0);

    auto plain = std::make_shared<platform::DrawingContainer>();  // no _flyX: the position applies
    ASSERT_TRUE(build("fly.xml", plain));
    EXPECT_EQ(plain->x(), 30);
    EXPECT_EQ(plain->y(), 40);
}

TEST_F(LayoutReaderTest, IncludeInThirdPositionIsPlacedInOrder) {
    // The included root has a namespace of its own. It must hold for i1 and i2 only: w4, built
    // after the include, is expected to be back in the outer document's namespace.
    writeFile("parts/inc.xml", "<root nameString='shared'>" + widget("i1") + widget("i2") + "</root>");
    writeFile("main.xml", "<root nameString='own'>" + widget("w1") + widget("w2") + "<HxInclude src='parts/inc.xml'/>" +
                              widget("w4") + widget("w5") + "</root>");
    int calls = 0;
    HxComponent::getComponentByURL("main.xml", host_, [&] {
        // Counted, because the document pauses at the include and resumes later; the callback must
        // still come once, after all 2 + 2 + 2 components are in place.
        ++calls;
        EXPECT_EQ(host_->numChildren(), 6);
    });
    waitFor([&] { return !LayoutReader::busy(); });
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(childNames(*host_), ElementsAre("w1", "w2", "i1", "i2", "w4", "w5"));
    EXPECT_EQ(std::dynamic_pointer_cast<TestWidget>(host_->getChildAt(2))->atlasNamespace, "shared");
    EXPECT_EQ(std::dynamic_pointer_cast<TestWidget>(host_->getChildAt(4))->atlasNamespace, "own");

    // The included document stays pooled: a second build takes it from memory.
    std::filesystem::remove(appDir_->file("parts/inc.xml"));
    auto again = std::make_shared<platform::DrawingContainer>();
    ASSERT_TRUE(build("main.xml", again));
    EXPECT_EQ(again->numChildren(), 6);
}

// Sets the elements a document may have for the scope.
class ScopedElementLimit {
public:
    // saved_ is initialised before this body runs, so it holds the limits from before the change.
    explicit ScopedElementLimit(std::size_t elements) { LayoutLimits::current().elementsPerDocument = elements; }
    ~ScopedElementLimit() { LayoutLimits::current() = saved_; }
    // A copy would write the saved limits back a second time, at the end of its own lifetime.
    ScopedElementLimit(const ScopedElementLimit&) = delete;
    ScopedElementLimit& operator=(const ScopedElementLimit&) = delete;

private:
    LayoutLimits saved_ = LayoutLimits::current();
};

TEST_F(LayoutReaderTest, DocumentsWithMoreElementsThanTheLimitFailBeforeTheyAreBuilt) {
    ScopedElementLimit limit(4);
    // The root itself does not count: a, p, b and c make exactly four, and four is still allowed.
    writeFile("four.xml", "<root>" + widget("a") + "<TestPanel name='p'>" + widget("b") + widget("c") +
                              "</TestPanel></root>");
    ASSERT_TRUE(build("four.xml", host_));
    EXPECT_THAT(childNames(*host_), ElementsAre("a", "p"));

    // Nested elements count: the fifth fails the document and nothing of it is built.
    writeFile("five.xml", "<root>" + widget("a") + "<TestPanel name='p'>" + widget("b") + widget("c") + widget("d") +
                              "</TestPanel></root>");
    auto refused = std::make_shared<platform::DrawingContainer>();
    EXPECT_FALSE(build("five.xml", refused));
    // The count is taken before anything is built, so even the leading element a is absent.
    EXPECT_EQ(refused->numChildren(), 0);
    EXPECT_TRUE(log().contains("[HxComponent] 处理配置文件five.xml失败，报错信息：\n[HxComponent] the document has "
                               "more than the 4 elements a document may have"));

    // Includes count towards their document: what came before the include stays.
    writeFile("inc.xml", "<root>" + widget("i1") + widget("i2") + "</root>");
    // The document alone holds three elements, w1, w2 and the include, and passes. With i1 and i2
    // it reaches five, but that is known only when the include arrives, after w1 and w2 have been
    // built.
    writeFile("with-include.xml", "<root>" + widget("w1") + widget("w2") + "<HxInclude src='inc.xml'/></root>");
    auto partly = std::make_shared<platform::DrawingContainer>();
    EXPECT_FALSE(build("with-include.xml", partly));
    EXPECT_THAT(childNames(*partly), ElementsAre("w1", "w2"));
    EXPECT_TRUE(log().contains("[HxComponent] 处理配置文件with-include.xml失败"));
}

TEST_F(LayoutReaderTest, ThousandsOfPooledIncludesResumeWithoutNesting) {
    // After the first include is pooled, every later one arrives inside its request.
    ScopedElementLimit limit(20'000);
    writeFile("inc.xml", "<root>" + widget("i") + "</root>");
    std::string root = "<root>";
    for (int i = 0; i < 5000; ++i) root += "<HxInclude src='inc.xml'/>";
    writeFile("many.xml", root + widget("last") + "</root>");
    ASSERT_TRUE(build("many.xml", host_));
    // 5000 included widgets and the last one. If each pooled include resumed the build from inside
    // the previous one, the call stack would grow with every include.
    EXPECT_EQ(host_->numChildren(), 5001);
    EXPECT_EQ(host_->getChildAt(5000)->name(), "last");
}

TEST_F(LayoutReaderTest, NestedIncludeFailsTheDocumentAndTheNextOneStarts) {
    writeFile("deep.xml", "<root>" + widget("d") + "</root>");
    // The include inside an included document is the unsupported case. i1 stands before it and so
    // is built; w3 comes after the failure and is not.
    writeFile("inc.xml", "<root>" + widget("i1") + "<HxInclude src='deep.xml'/></root>");
    writeFile("main.xml", "<root>" + widget("w1") + "<HxInclude src='inc.xml'/>" + widget("w3") + "</root>");
    writeFile("next.xml", "<root>" + widget("n") + "</root>");
    bool mainDone = false, nextDone = false;
    auto next = std::make_shared<platform::DrawingContainer>();
    HxComponent::getComponentByURL("main.xml", host_, [&] { mainDone = true; });
    HxComponent::getComponentByURL("next.xml", next, [&] { nextDone = true; });
    // The failed document has no callback to wait for, so the wait is for the next one, which also
    // shows that the queue moves on after a failure.
    waitFor([&] { return nextDone; });
    loop().runUntil([] { return false; }, 50);  // let the dropped nested include arrive
    EXPECT_FALSE(mainDone);
    EXPECT_THAT(childNames(*host_), ElementsAre("w1", "i1"));
    EXPECT_THAT(childNames(*next), ElementsAre("n"));
    EXPECT_TRUE(log().contains("[HxComponent] 处理配置文件main.xml失败，报错信息：\n[HxComponent] 不支持多层包含"));
}

TEST_F(LayoutReaderTest, ElementsThatBuildNothingAreSkipped) {
    // At the root a library element and an unknown name build nothing and are passed over;
    // inside a container an unknown name fails the document.
    writeFile("inc.xml", "<root>" + widget("i") + "</root>");
    // The skipped elements sit between built ones, and an include follows them, so a wrong step
    // past a skipped element would show up in the order of the names.
    writeFile("skip.xml", "<root>" + widget("a") + "<HxLib src='x'/><NoSuchThing/>" + widget("c") +
                              "<HxInclude src='inc.xml'/><TestPanel name='p'/></root>");
    ASSERT_TRUE(build("skip.xml", host_));
    EXPECT_THAT(childNames(*host_), ElementsAre("a", "c", "i", "p"));

    // The unknown name is now inside a panel, where it ends the document instead of being passed
    // over.
    writeFile("bad.xml", "<root><TestPanel name='q'><NoSuchThing/></TestPanel></root>");
    EXPECT_FALSE(build("bad.xml", host_));
    EXPECT_TRUE(log().contains("[HxComponent] 处理配置文件bad.xml失败"));
}

TEST_F(LayoutReaderTest, FailuresEndTheDocumentWithoutItsCallback) {
    // Three kinds of failure follow: a file that is not there, XML that does not parse, and a null
    // container. For the last one the document itself is valid, so only the container can be at
    // fault.
    writeFile("broken.xml", "<root><TestWidget name='a'/><unclosed></root>");
    EXPECT_FALSE(build("missing.xml", host_));
    EXPECT_TRUE(log().contains("[HxComponent] 处理配置文件missing.xml失败，报错信息：\n"));
    EXPECT_FALSE(build("broken.xml", host_));
    EXPECT_TRUE(log().contains("[HxComponent] 处理配置文件broken.xml失败"));
    writeFile("ok.xml", "<root/>");
    EXPECT_FALSE(build("ok.xml", nullptr));
    EXPECT_TRUE(log().contains("[HxComponent] 处理配置文件ok.xml失败"));
    // Each failure must also free the reader, or later requests would wait for good.
    EXPECT_FALSE(LayoutReader::busy());
}

TEST_F(LayoutReaderTest, ListenersAreLookedUpOnTheHost) {
    // Three cases: a method the host has, one it lacks, and the word null. The last counts as no
    // listener, so nothing is logged for it, unlike the missing one.
    writeFile("l.xml", "<root>" + widget("ok", "listener='onOk'") + widget("lost", "listener='nothing'") +
                           widget("none", "listener='null'") + "</root>");
    ASSERT_TRUE(build("l.xml", host_));
    const auto ok = std::dynamic_pointer_cast<TestWidget>(host_->getChildByName("ok"));
    // ASSERT, because the call below needs a real function.
    ASSERT_TRUE(ok->callback.isFunction());
    ok->callback.call();
    EXPECT_EQ(host_->okCalls, 1);
    const auto lost = std::dynamic_pointer_cast<TestWidget>(host_->getChildByName("lost"));
    EXPECT_TRUE(lost->callback.isNull());
    EXPECT_EQ(lost->listenerName, "nothing");  // kept for the editor
    // The host's name in this message is the one given to its member table.
    EXPECT_TRUE(log().contains("[HxComponent] 未在[object TestHost]中发现所需要的按钮响应函数nothing"));
    EXPECT_FALSE(log().contains("按钮响应函数null"));
}

TEST_F(LayoutReaderTest, NamedComponentsFillTheHostsFieldOfThatName) {
    // A position that a widget named x must leave alone.
    host_->setX(5);
    // The six names cover an empty name, one the host does not know, a field, an inherited
    // property and two methods. Only okButton may be filled.
    writeFile("f.xml", "<root>" + widget("") + widget("elsewhere") + widget("okButton") + widget("x") +
                           widget("drawBg") + widget("onOk") + "</root>");
    ASSERT_TRUE(build("f.xml", host_));
    EXPECT_EQ(host_->okButton.as<TestWidget>(), host_->getChildByName("okButton"));
    // An unknown name must not create a new member on the host.
    EXPECT_FALSE(host_->has("elsewhere"));
    // Members that are not fields are left alone and the document still completes.
    EXPECT_EQ(host_->x(), 5);
    EXPECT_EQ(host_->numChildren(), 6);
    // The method still works after a component of the same name was built.
    host_->call("onOk");
    EXPECT_EQ(host_->okCalls, 1);
}

TEST_F(LayoutReaderTest, CachedDocumentIsBuiltAtOnceWithoutTransfer) {
    writeFile("c.xml", "<root>" + widget("c") + "</root>");
    ASSERT_TRUE(build("c.xml", host_, true));
    // Without the file, only the kept document can serve the second request.
    std::filesystem::remove(appDir_->file("c.xml"));
    auto again = std::make_shared<platform::DrawingContainer>();
    bool done = false;
    HxComponent::getComponentByURL("c.xml", again, [&] { done = true; }, true);
    EXPECT_TRUE(done);  // before getComponentByURL returned
    EXPECT_THAT(childNames(*again), ElementsAre("c"));

    writeFile("u.xml", "<root>" + widget("u") + "</root>");
    ASSERT_TRUE(build("u.xml", host_, false));
    std::filesystem::remove(appDir_->file("u.xml"));
    EXPECT_FALSE(build("u.xml", again, false));  // not kept: fetched again, and gone
}

TEST_F(LayoutReaderTest, CommonAttributesSetThePlaceAndTheRestingPosition) {
    // relx is kept as text and does not shift the component: x stays 40, and the resting position
    // is taken from x and y. The y of 12.5 shows that fractions survive.
    writeFile("p.xml", "<root><TestWidget name='w' x='40' y='12.5' moveAction='1' relx='0.5' rely=''/></root>");
    ASSERT_TRUE(build("p.xml", host_));
    const auto w = std::dynamic_pointer_cast<TestWidget>(host_->getChildAt(0));
    EXPECT_EQ(w->x(), 40);
    EXPECT_EQ(w->startX, 40);
    EXPECT_EQ(w->startY, 12.5);
    EXPECT_EQ(w->moveAction(), HxComponent::MOVE_LEFT);
    EXPECT_EQ(w->relx(), "0.5");
}

TEST_F(LayoutReaderTest, ExportEscapesValuesSoTheyReadBack) {
    auto w = std::make_shared<TestWidget>();
    w->setName("it's <a> & b");
    w->label = "say 'hi' & <bye>";
    w->setX(40);
    w->setSize(100, 20);
    // The common attributes begin and end with a space, so they can be joined to the tag name and
    // to the component's own attributes without further separators.
    EXPECT_EQ(w->publicXML(), " name='it&apos;s &lt;a> &amp; b' relx='' rely='' x='40' y='0' moveAction='0' ");
    const std::string text = w->parseToXML();
    EXPECT_THAT(text, HasSubstr("label='say &apos;hi&apos; &amp; &lt;bye>' width='100' height='20' "));

    const auto document = platform::XmlDocument::parse(text);
    const auto back = std::dynamic_pointer_cast<TestWidget>(LayoutReader::getCompoentByXML(document.root(), host_));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), w->name());
    EXPECT_EQ(back->label, w->label);
    EXPECT_EQ(back->width(), 100);
    // Reading back and exporting again must give the same text; a value escaped twice or left
    // escaped would change here.
    EXPECT_EQ(back->parseToXML(), text);
}

TEST_F(LayoutReaderTest, RecordExportCarriesTheClassAndTheDeclaredKeys) {
    auto w = std::make_shared<TestWidget>();
    w->setName("w");
    // Differs from x, so that a swap of the two keys would show. Positions and sizes are expected
    // as numbers, relx and rely as strings.
    w->setY(7);
    w->label = "L";
    // The editor's note and the listener are layout text only.
    EXPECT_EQ(recordText(w->parseToJson()),
              recordText(R"({"Class": "TestWidget", "name": "w", "relx": "", "rely": "", "x": 0, "y": 7, "moveAction": 0,
                             "label": "L", "width": 0, "height": 0, "file": ""})"));
}

TEST_F(LayoutReaderTest, ChildElementsGoThroughTheContainerAndTheEditor) {
    auto editor = std::make_shared<RecordingEditor>();
    NSEditor::setEditor(editor);
    // The second panel holds an include, which is not supported inside a container, so the
    // document as a whole fails. The first panel is already in the host by then and stays.
    writeFile("panel.xml", "<root><TestPanel name='p' width='300'>" + widget("a") + widget("b") +
                               "</TestPanel><TestPanel name='bad'><HxInclude src='panel.xml'/></TestPanel></root>");
    EXPECT_FALSE(build("panel.xml", host_));
    const auto panel = std::dynamic_pointer_cast<TestPanel>(host_->getChildByName("p"));
    ASSERT_TRUE(panel);
    EXPECT_THAT(childNames(*panel), ElementsAre("a", "b"));
    // The panel's children reach the editor, while p itself, placed directly under the root, does
    // not.
    EXPECT_THAT(editor->configured, ElementsAre("a", "b"));
    EXPECT_TRUE(log().contains("[HxComponent] 不支持多层包含"));
    // A panel is added to the host only after its children are built, so the failure inside leaves
    // no half-filled panel behind.
    EXPECT_EQ(host_->getChildByName("bad"), nullptr);
    EXPECT_THAT(panel->parseToXML(), HasSubstr("width='300' >\n<TestWidget name='a'"));
}

TEST_F(LayoutReaderTest, BoundTextsAreRegisteredWithAContainerThatCollectsThem) {
    writeFile("b.xml", "<root>" + widget("bound", "binding='userName'") + widget("plain") + "</root>");
    auto bindingHost = std::make_shared<BindingHost>();
    ASSERT_TRUE(build("b.xml", bindingHost));
    ASSERT_EQ(bindingHost->binders.size(), 1u);
    // The same object as the child, not a copy: an update of the binder is an update of what is
    // shown.
    EXPECT_EQ(std::dynamic_pointer_cast<TestWidget>(bindingHost->binders[0]), bindingHost->getChildByName("bound"));
    ASSERT_TRUE(build("b.xml", host_));  // a host that collects nothing is left alone
}

TEST_F(LayoutReaderTest, HostileNestingFailsTheDocumentInsteadOfTheProgram) {
    std::string deep;
    // One panel inside another, 5000 deep. The expected message is the one about nesting, not the
    // one about the number of elements, so the depth check has to stop this document first.
    for (int i = 0; i < 5000; ++i) deep += "<TestPanel>";
    for (int i = 0; i < 5000; ++i) deep += "</TestPanel>";
    writeFile("deep.xml", "<root>" + deep + "</root>");
    EXPECT_FALSE(build("deep.xml", host_));
    EXPECT_TRUE(log().contains("[HxComponent] 布局嵌套过深"));
}

TEST_F(LayoutReaderTest, TranslatedTextsFallBackToThePlainAttribute) {
    analyzer::LanguageAnalyzer language;
    // One entry per line, the identifier before the colon and the text after it. greet has a text
    // and empty has none.
    language.analyze(Value("greet:你好\nempty:\n"));
    manager::LanguageManager::setup(language);
    // An identifier with a text wins over the plain label. One whose text is empty and one that is
    // unknown both fall back to the label, so a gap in the language file does not blank the
    // screen.
    writeFile("t.xml", "<root>" + widget("a", "labelID='greet' label='hello'") +
                           widget("b", "labelID='empty' label='plain'") + widget("c", "labelID='nope' label='x'") +
                           "</root>");
    ASSERT_TRUE(build("t.xml", host_));
    const auto label = [&](const char* name) {
        return std::dynamic_pointer_cast<TestWidget>(host_->getChildByName(name))->label;
    };
    EXPECT_EQ(label("a"), "你好");
    EXPECT_EQ(label("b"), "plain");
    EXPECT_EQ(label("c"), "x");
}

TEST_F(LayoutReaderTest, WithoutContainerTheComponentIsBuiltForTheEditor) {
    const auto document = platform::XmlDocument::parse("<TestWidget name='w' file='ui/a.png'/>");
    // No container is given, which switches the component to editor mode; the third argument
    // becomes the project path shared by HxComponent.
    const auto w = std::dynamic_pointer_cast<TestWidget>(LayoutReader::getCompoentByXML(document.root(), nullptr, "proj/"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->editorMode);
    EXPECT_EQ(w->data.toString(), "ui/a.png");
    EXPECT_EQ(HxComponent::projectPath(), "proj/");
}

TEST_F(LayoutReaderTest, IncludeBuiltDirectlyGoesToTheIncludeParser) {
    writeFile("inc.xml", "<root nameString='x'>" + widget("i") + "</root>");
    std::vector<std::string> seen;
    // The parser receives the root element of the included document, not the HxInclude element;
    // the attribute it reads is set only in inc.xml.
    HxComponent::setIncludeParser([&](const platform::XmlElement& root) { seen.push_back(root.attribute("nameString")); });
    const auto document = platform::XmlDocument::parse("<HxInclude src='inc.xml'/>");
    // Null is the normal answer here, since the included document is still to be loaded; its
    // content reaches the parser later, which is why the test then waits.
    EXPECT_EQ(LayoutReader::getCompoentByXML(document.root(), host_), nullptr);
    waitFor([&] { return !seen.empty(); });
    EXPECT_THAT(seen, ElementsAre("x"));
}

}  // namespace
}  // namespace halvern::bitmapui::testing
