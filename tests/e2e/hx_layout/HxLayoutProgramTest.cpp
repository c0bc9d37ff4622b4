// hx-layout as a program: a script clicks a component, the example screens export what
// they hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "LayoutProgram.h"
#include "platform/testing/FileContent.h"

namespace e2e {
namespace {

using platform::testing::ChildProcess;
using platform::testing::readFile;

using HxLayoutProgramTest = LayoutProgram;

// Drives one bitmap through the script file: the pointer moves over the star, a click at 5, 5
// misses it because its corner is at 100, 100, and a click at 120, 120 hits it. The dump is asked
// for after both clicks, so the tree shows the state they leave behind.
TEST_F(HxLayoutProgramTest, ScriptClicksABitmapThatRunsItsScript) {
    write("layouts/click.xml",
          "<root nameString='demo'><HxBitmap name='star' x='100' y='100' src='ui/star.png' script='open lesson1,2' "
          "click_alpha='0.5'/></root>");
    write("script.txt", "at 10 move 110 110\nat 20 click 5 5\nat 30 click 120 120\nat 40 dump " +
                            root_.file("tree.json").string() + "\n");
    const auto result = run("layouts/click.xml", {"--script", root_.file("script.txt").string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string text = log();
    // The first full entry has to be the last open call of whatever arguments. With no call logged
    // both searches give npos and compare equal, so the next check is needed as well.
    EXPECT_EQ(text.find("[hx-layout] script open(lesson1, 2)"), text.rfind("[hx-layout] script open("));  // once
    EXPECT_NE(text.find("[hx-layout] script open(lesson1, 2)"), std::string::npos) << text;
    const std::string tree = readFile(root_.file("tree.json"));
    EXPECT_NE(tree.find("\"class\": \"HxBitmap\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"alpha\": 0.5"), std::string::npos) << tree;
}

TEST_F(HxLayoutProgramTest, BadScriptIsRefusedWithItsLine) {
    write("layouts/empty.xml", "<root/>");
    write("script.txt", "at 10 click 1 2\nat 20 fly 1 2\n");
    const auto result = run("layouts/empty.xml", {"--script", root_.file("script.txt").string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("line 2: unknown command 'fly'"), std::string::npos) << result.errors;
}

// Each case pairs the extra arguments with a part of the error expected for them. The value is
// given both as a separate argument and joined with an equals sign, and a number with a trailing
// letter such as 5s must be refused whole, not read as 5.
TEST_F(HxLayoutProgramTest, BadOptionsAreRefusedBeforeTheLayoutIsBuilt) {
    write("layouts/empty.xml", "<root/>");
    const struct {
        std::vector<std::string> extra;
        const char* message;
    } cases[] = {
        {{"--frames", "abc"}, "--frames needs a whole number from 0 to 108000, not 'abc'"},
        {{"--frames", "-5"}, "not '-5'"},
        {{"--frames=5s"}, "not '5s'"},
    };
    for (const auto& c : cases) {
        const auto result = run("layouts/empty.xml", c.extra);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        // The log has no entry for a built layout, which shows that the refusal came first.
        EXPECT_EQ(log().find("[hx-layout] built"), std::string::npos) << log();
    }
    // Started directly, because run() passes the fixture's own root folder, which exists. No log
    // file is named either, so the message is looked for in the error output.
    const auto noRoot = ChildProcess::run({HX_LAYOUT_PATH, "--root", root_.file("missing").string(), "--layout", "a.xml"},
                                          {.withoutDisplay = true});
    EXPECT_EQ(noRoot.exitCode, 2);
    EXPECT_NE(noRoot.errors.find("--root " + root_.file("missing").string() + " is not a folder"), std::string::npos)
        << noRoot.errors;
}

// Runs two of the example layouts from a copy under the test's root and compares parts of the
// exported text literally, so attribute order, quotes and spacing count as much as the values.
TEST_F(HxLayoutProgramTest, ExampleScreensExportTheirComponents) {
    // SetUp has already made the layouts folder, so the recursive copy fills it in place; a file
    // already there would be replaced instead of raising an error.
    std::filesystem::copy(std::filesystem::path(TOOLKIT_ASSETS) / "layouts", root_.file("layouts"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const auto main = run("layouts/main.xml", {"--headless", "--frames", "30", "--export-xml", root_.file("main.xml").string(),
                                               "--export-json", root_.file("main.json").string()});
    ASSERT_EQ(main.exitCode, 0) << main.errors;
    const std::string xml = readFile(root_.file("main.xml"));
    // The window takes its grid from the atlas entry; the loop writes no relative position.
    EXPECT_NE(xml.find("<HxWindow name='panel' relx='' rely='' x='40' y='40' moveAction='3' width='800' height='600' "
                       "file='ui/panel.png' origW='96' origH='96' x1='16' y1='16' x2='80' y2='80' >"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<HxLoop file='ui/progress.png' name='progressBar' width='800' height='24' x='40' y='700' "
                       "workmode='0' cutsize1='12' cutsize2='108' />"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("script='openLink help'"), std::string::npos);
    const std::string json = readFile(root_.file("main.json"));
    EXPECT_NE(json.find("\"Class\": \"HxWindow\""), std::string::npos) << json;

    const auto dialog = run("layouts/dialog.xml", {"--headless", "--export-xml", root_.file("dialog.xml").string()});
    ASSERT_EQ(dialog.exitCode, 0) << dialog.errors;
    EXPECT_NE(readFile(root_.file("dialog.xml")).find("cutx='20' cuty='20' file='ui/dialog.png' >"), std::string::npos);
}

}  // namespace
}  // namespace e2e
