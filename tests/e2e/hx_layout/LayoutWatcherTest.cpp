// The previewer's watch mode in process, on the manual clock: a changed layout or include
// is built again in place of the old screen; a broken one shows its message and leaves the
// last good build.
#include <gtest/gtest.h>

#include <fstream>

#include "LayoutHost.h"
#include "LayoutWatcher.h"
#include "platform/display/Stage.h"
#include "platform/io/StandardFolders.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"
#include "toolkit/bitmapui/ToolkitContext.h"

namespace e2e {
namespace {

using hx_layout::LayoutWatcher;

// Starts from a layout with one shape of its own and one from an include, so a complete first
// build shows two children. The tests start the watcher themselves.
class LayoutWatcherTest : public platform::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        halvern::bitmapui::ToolkitContext::reset();
        // The layout and its include are named by relative paths, so the application folder must
        // point at the temporary root before anything is loaded.
        platform::StandardFolders::setApplicationDirectory(root_.path());
        std::filesystem::create_directories(root_.file("layouts"));
        write("layouts/inc.xml", "<root><HxShape name='included'/></root>");
        write("layouts/w.xml", "<root><HxShape name='first'/><HxInclude src='layouts/inc.xml'/></root>");
        // The factory makes a new host on each call, so a rebuilt screen is a different object
        // from the one it replaces.
        watcher_ = std::make_unique<LayoutWatcher>(stage_, hx_layout::PreviewSession::Settings{"", "", "layouts/w.xml"},
                                                   [] { return std::make_shared<hx_layout::LayoutHost>(1280, 800); });
    }
    void TearDown() override {
        // The watcher goes first, while the stage, the toolkit context and the clock it works with
        // are still in place.
        watcher_.reset();
        halvern::bitmapui::ToolkitContext::reset();
        platform::StandardFolders::useDefaults();
        ManualClockTest::TearDown();
    }
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(root_.file(relative), std::ios::binary | std::ios::trunc) << text;
    }
    // Names of the shown host's children.
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        // Before the first build there is no host and the list is empty, so conditions may call
        // this at any time but must check for empty before front().
        if (const auto& host = watcher_->shownHost())
            for (const auto& child : host->children()) names.push_back(child->name());
        return names;
    }
    // Lets loads and the watcher's timers run until done holds.
    bool settle(const std::function<bool()>& done) {
        // Each round first lets the loop run, so pending loads can finish, then moves the manual
        // clock by one poll interval so the watcher looks at the files again. After 100 rounds it
        // gives up. The condition is asked once more at the end because the last advance may have
        // met it.
        for (int i = 0; i < 100 && !done(); ++i) {
            loop().runUntil(done, 20);
            advance(LayoutWatcher::kPollMs);
        }
        return done();
    }

    platform::testing::TempDir root_;
    // Declared before the watcher, so it is destroyed after it.
    platform::Stage stage_{1280, 800};
    std::unique_ptr<LayoutWatcher> watcher_;
};

TEST_F(LayoutWatcherTest, ChangedFilesAreBuiltAgainInPlace) {
    watcher_->start();
    ASSERT_TRUE(settle([&] { return shown().size() == 2; }));
    EXPECT_EQ(shown(), (std::vector<std::string>{"first", "included"}));
    // Holding the old host keeps it alive past the swap, so its address cannot be reused by the
    // new host and the contains() check below stays meaningful.
    const auto firstHost = watcher_->shownHost();
    EXPECT_EQ(stage_.getChildAt(0), firstHost);

    write("layouts/w.xml", "<root><HxShape name='second'/><HxInclude src='layouts/inc.xml'/></root>");
    ASSERT_TRUE(settle([&] { return !shown().empty() && shown().front() == "second"; }));
    EXPECT_FALSE(stage_.contains(firstHost.get()));
    // One child in all: the new host took the old one's place instead of being stacked on it.
    EXPECT_EQ(stage_.numChildren(), 1);

    // Only the include changes here, so the watcher must also follow files that the layout pulls
    // in. The three children are second, included and more.
    write("layouts/inc.xml", "<root><HxShape name='included'/><HxShape name='more'/></root>");  // an include
    ASSERT_TRUE(settle([&] { return shown().size() == 3; }));
}

TEST_F(LayoutWatcherTest, BrokenDocumentShowsItsMessageAndKeepsTheLastGoodBuild) {
    watcher_->start();
    ASSERT_TRUE(settle([&] { return shown().size() == 2; }));
    // The text stops inside a tag, so it cannot be parsed as XML.
    write("layouts/w.xml", "<root><HxShape name='half'");
    ASSERT_TRUE(settle([&] { return !watcher_->message().empty(); }));
    EXPECT_NE(watcher_->message().find("[HxComponent] 处理配置文件layouts/w.xml失败"), std::string::npos);
    EXPECT_EQ(shown(), (std::vector<std::string>{"first", "included"}));
    // The message is the stage's last child, added after the screen that stays.
    EXPECT_EQ(stage_.getChildAt(stage_.numChildren() - 1)->name(), "watchMessage");

    write("layouts/w.xml", "<root><HxShape name='mended'/></root>");
    ASSERT_TRUE(settle([&] { return shown() == std::vector<std::string>{"mended"}; }));
    EXPECT_EQ(watcher_->message(), "");
    // A count of one shows that the message has left the stage along with the old host.
    EXPECT_EQ(stage_.numChildren(), 1);
}

}  // namespace
}  // namespace e2e
