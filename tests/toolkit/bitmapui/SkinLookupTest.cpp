// Finding a skin (atlas first, then the step loader) and the hover tip rule.
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "TestComponents.h"
#include "ToolkitTest.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HoverTip.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/bitmapui/SkinLookup.h"
#include "toolkit/manager/UiResource.h"
#include "toolkit/ui/ITipDisplayer.h"
#include "toolkit/util/UiData.h"

namespace halvern::bitmapui::testing {
namespace {

class SkinLookupTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // Building an element under "proj/" makes it the toolkit's project path.
        const auto document = platform::XmlDocument::parse("<TestWidget name='w'/>");
        // The element is built only for its side effect on the project path, which the tests below
        // rely on to shorten and to prefix skin paths.
        LayoutReader::getCompoentByXML(document.root(), nullptr, "proj/");
        ASSERT_EQ(HxComponent::projectPath(), "proj/");
    }
    void writePng(const std::string& relative, int width, int height) {
        // The image is encoded to real PNG bytes so that the loader has to decode it.
        const platform::Bytes png = platform::ImageCodec::encodePng(platform::PixelBuffer(width, height, true, 0xFF102030));
        const auto path = appDir_->file(relative);
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test asks the loader for it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
    }
    SkinLookup::Arrived record() {
        // Arrivals are kept in the order they come in. The callback may run inside find, on an
        // atlas hit, or later from the loader, so a test must either check at once or wait.
        return [this](HxComponent&, const SkinLookup::Skin& skin) { arrivals.push_back(skin); };
    }
    std::vector<SkinLookup::Skin> arrivals;
};

TEST_F(SkinLookupTest, AtlasEntryArrivesAtOnceUnderTheRelativePath) {
    // The entry takes a 2 x 3 part of the 4 x 4 atlas. The description is given first, then the
    // image it refers to, and the entry can be found once both are in.
    manager::UiResource::me().conf(
        "<data nameString='lookup' subUIResource='' width='4' height='4'><res path='ui/btn.png' name='ui/btn.png' "
        "type='4' posx='0' posy='0' w='2' h='3' cutx1='1' cuty1='2' cutx2='3' cuty2='4'/></data>");
    manager::UiResource::me().bitmapdata(std::make_shared<platform::PixelBuffer>(4, 4, true, 0xFFFFFFFF));
    auto widget = std::make_shared<TestWidget>();

    // The leading "proj/" is removed before the atlas is asked, because the entry is stored as
    // "ui/btn.png"; the shortened path is also what find returns.
    EXPECT_EQ(SkinLookup::find(*widget, "proj/ui/btn.png", "lookup", {}, record()), "ui/btn.png");
    // No wait comes before this check, so the callback must already have run inside find.
    ASSERT_EQ(arrivals.size(), 1u);
    ASSERT_TRUE(arrivals[0].atlasEntry);
    EXPECT_EQ(arrivals[0].atlasEntry->data, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    // The width is that of the entry, 2, and not the atlas's 4.
    EXPECT_EQ(arrivals[0].pixels->width(), 2);
    // Another namespace misses the atlas and goes to the loader.
    SkinLookup::find(*widget, "proj/ui/btn.png", "elsewhere", {}, record());
    // The count stays at 1 because the loader does not call back from within find.
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(SkinLookupTest, MissLoadsUnderTheProjectPathAndSkipsADroppedOwner) {
    writePng("proj/ui/bg.png", 3, 2);
    auto kept = std::make_shared<TestWidget>();
    auto dropped = std::make_shared<TestWidget>();
    int droppedCalls = 0;
    // Both owners ask for the same file, so the load itself succeeds and only the missing owner
    // can explain a call that never comes.
    SkinLookup::find(*dropped, "ui/bg.png", "", {.pooled = false},
                     [&](HxComponent&, const SkinLookup::Skin&) { ++droppedCalls; });
    // The relative path is returned although the file is read from under "proj/".
    EXPECT_EQ(SkinLookup::find(*kept, "ui/bg.png", "", {.pooled = false}, record()), "ui/bg.png");
    std::weak_ptr<TestWidget> gone = dropped;
    dropped.reset();
    EXPECT_TRUE(gone.expired());  // the pending load does not keep it alive

    // Waiting for the kept owner's arrival gives the zero below its meaning: loading has
    // demonstrably delivered by then.
    waitFor([&] { return !arrivals.empty(); });
    ASSERT_TRUE(arrivals[0].pixels);
    EXPECT_EQ(arrivals[0].pixels->width(), 3);
    EXPECT_FALSE(arrivals[0].atlasEntry);
    EXPECT_EQ(droppedCalls, 0);
}

TEST_F(SkinLookupTest, FailedLoadArrivesWithoutPixels) {
    auto widget = std::make_shared<TestWidget>();
    // A failure is reported through the same callback with null pixels, so an owner has to test
    // pixels before using them. With underProjectPath off, the name is taken without the "proj/"
    // prefix.
    SkinLookup::find(*widget, "missing.png", "", {.underProjectPath = false}, record());
    waitFor([&] { return !arrivals.empty(); });
    EXPECT_FALSE(arrivals[0].pixels);
}

// Stands in for the real tip window. An empty shown means that setTipMsg was not called, which
// differs from a call with empty texts.
struct RecordingTips : ui::ITipDisplayer {
    void init(const std::shared_ptr<platform::DisplayContainer>&) override {}
    void setTipMsg(const std::string& title, const std::string& text, std::uint32_t) override {
        shown = {title, text};
    }
    void closeTip() override { ++closed; }
    std::optional<std::pair<std::string, std::string>> shown;
    int closed = 0;
};

TEST_F(SkinLookupTest, TipTitleAndBody) {
    struct Case {
        std::string tip;
        std::optional<std::pair<std::string, std::string>> shown;
        std::string tipAfter;
    };
    // A tip that starts with "[" has its title up to the first "]"; later brackets belong to the
    // body, as in "[]only body]". A bracket further in does not start a title.
    const std::vector<Case> cases = {
        {"[Title]the body", std::pair<std::string, std::string>{"Title", "the body"}, "[Title]the body"},
        {"[]only body]", std::pair<std::string, std::string>{"", "only body]"}, "[]only body]"},
        {"plain [x] tip", std::pair<std::string, std::string>{"", "plain [x] tip"}, "plain [x] tip"},
        {"[no end", std::nullopt, ""},  // malformed: cleared for good
        {"", std::nullopt, ""},
    };
    auto tips = std::make_shared<RecordingTips>();
    HxComponent::setTipDisplayer(tips);
    for (const Case& c : cases) {
        // Cleared for each case, or a case that shows nothing would see the tip of the one before.
        tips->shown.reset();
        // show may empty the string it is given, so it works on a copy and the case stays intact
        // for the failure message.
        std::string tip = c.tip;
        HoverTip::show(tip);
        EXPECT_EQ(tips->shown, c.shown) << c.tip;
        EXPECT_EQ(tip, c.tipAfter) << c.tip;
    }
    HoverTip::close();
    EXPECT_EQ(tips->closed, 1);

    // The displayer is toolkit-wide, so removing it also keeps this recorder from receiving tips
    // in later tests.
    HxComponent::setTipDisplayer(nullptr);
    std::string tip = "[no end";
    HoverTip::show(tip);  // without a displayer nothing happens, not even the clearing
    EXPECT_EQ(tip, "[no end");
    HoverTip::close();
}

}  // namespace
}  // namespace halvern::bitmapui::testing
