/*
 * Tests the demo scene at two levels. The fixture builds it in-process on a headless stage, where
 * advancing a manual clock runs the animation and injected pointer input drives the dragging, so
 * positions and pixels can be checked exactly. The remaining tests start the viewer executable as
 * a child process without a display and judge it by its exit code, error output and the files it
 * writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scene.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/InputInjector.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

using testing::readFile;

std::shared_ptr<DisplayObject> child(const DisplayContainer& parent, const char* name) {
    auto found = parent.getChildByName(name);
    // EXPECT records the missing name but does not end the function, so the null pointer is still
    // returned to the caller.
    EXPECT_TRUE(found) << name;
    return found;
}

// The scene built on a headless stage, driven on the manual clock.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { scene_viewer::Scene::build(stage_.stage()); }

    // Looks the puck up through its card, as getChildByName is asked one level at a time. The cast
    // to a reference throws std::bad_cast if the child is of another type.
    DrawingContainer& puck() {
        auto card = std::dynamic_pointer_cast<DisplayContainer>(child(stage_.stage(), "dragCard"));
        return dynamic_cast<DrawingContainer&>(*child(*card, "puck"));
    }

    testing::HeadlessStage stage_;
};

TEST_F(SceneTest, SetsTheStageUp) {
    const Stage& stage = stage_.stage();
    EXPECT_EQ(stage.stageWidth(), 1280);
    EXPECT_EQ(stage.stageHeight(), 800);
    EXPECT_EQ(stage.frameRate(), 30);
    EXPECT_EQ(stage.quality(), RenderQuality::Best);
    EXPECT_TRUE(stage.getChildByName("textPanel"));
}

TEST_F(SceneTest, AnimatesOnFrameTicks) {
    auto emblem = child(stage_.stage(), "emblem");
    auto glowCard = std::dynamic_pointer_cast<DisplayContainer>(child(stage_.stage(), "glowCard"));
    auto orbiters = std::dynamic_pointer_cast<DisplayContainer>(child(*glowCard, "orbiters"));
    ASSERT_TRUE(orbiters);
    const double start = emblem->rotation();
    stage_.advance(1000);  // 30 frame ticks
    // 90 degrees over 30 ticks means the emblem turns 3 degrees per tick.
    EXPECT_DOUBLE_EQ(emblem->rotation(), start + 90);
    const Point before{orbiters->getChildAt(0)->x(), orbiters->getChildAt(0)->y()};
    // A frame at 30 per second lasts about 33.3 ms, so 34 ms is enough for one more tick.
    stage_.advance(34);
    EXPECT_NE(before, (Point{orbiters->getChildAt(0)->x(), orbiters->getChildAt(0)->y()}));
}

TEST_F(SceneTest, ThePuckDragsWithinItsFrameOnly) {
    DrawingContainer& puck = this->puck();
    testing::InputInjector input(stage_.stage());
    // The injector takes stage coordinates, so the point inside the puck is converted from the
    // puck's own space first.
    const Point centre = puck.localToGlobal({42, 42});
    input.press(centre.x, centre.y);
    EXPECT_TRUE(puck.dragging());
    EXPECT_FALSE(puck.filters().empty());  // lifted while held

    input.move(centre.x + 30, centre.y - 20);
    const Point moved{puck.x(), puck.y()};
    // Far beyond the frame on both axes, so x and y are each held at their upper limit. The
    // opposite move below finds the lower limits, giving a range of 32 to 272 across and 64 to 196
    // down.
    input.move(5000, 5000);
    EXPECT_DOUBLE_EQ(puck.x(), 272);  // the frame's inner right edge less the puck
    EXPECT_DOUBLE_EQ(puck.y(), 196);
    input.move(-5000, -5000);
    EXPECT_DOUBLE_EQ(puck.x(), 32);
    EXPECT_DOUBLE_EQ(puck.y(), 64);
    // Shows that the first, small move had left the puck somewhere other than the corner where it
    // is now held.
    EXPECT_NE(moved, (Point{32, 64}));

    // The release happens far away from the puck and must still end the drag. The move after it
    // then leaves x at 32.
    input.release(-5000, -5000);
    EXPECT_FALSE(puck.dragging());
    EXPECT_TRUE(puck.filters().empty());
    input.move(200, 200);
    EXPECT_DOUBLE_EQ(puck.x(), 32);
}

TEST_F(SceneTest, DrawsShapesAndTheGlow) {
    auto frame = stage_.render();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getPixel32(104, 208), 0xFFFF6B6Bu);  // inside the filled rectangle
    // Beside the orb, outside its disc: the halo lifts the dark card towards cyan.
    const std::uint32_t halo = frame->getPixel32(226 + 42, 628);
    const std::uint32_t card = frame->getPixel32(60, 740);
    // Shifting by 8 and masking picks the green byte of 0xAARRGGBB. The margin of 40 demands a
    // visible glow, not a rounding difference.
    EXPECT_GT((halo >> 8) & 0xFF, ((card >> 8) & 0xFF) + 40) << std::hex << halo << " vs " << card;
}

// Runs the scene viewer executable with no display at all.
testing::ChildProcess::Result runViewer(std::vector<std::string> arguments) {
    // The program path goes first, ahead of its arguments. The vector was taken by value, so the
    // caller's list is untouched.
    arguments.insert(arguments.begin(), SCENE_VIEWER_PATH);
    return testing::ChildProcess::run(arguments, {.withoutDisplay = true});
}

TEST(SceneViewerProgram, HeadlessRunWritesScreenshotAndTreeDump) {
    testing::TempDir dir;
    const auto shot = dir.file("scene.png"), tree = dir.file("scene.json");
    const auto run = runViewer({"--headless", "--run-for", "200", "--screenshot", shot.string(), "--dump-tree", tree.string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const std::string png = readFile(shot);
    // Decoding the file proves it is a complete image, which its mere existence would not.
    auto image = ImageCodec::decode(Bytes(png.begin(), png.end()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 1280);
    EXPECT_EQ(image->height(), 800);

    const auto dump = nlohmann::json::parse(readFile(tree));
    EXPECT_EQ(dump["class"], "Stage");
    EXPECT_EQ(dump["width"], 1280);
    std::vector<std::string> names;
    // Converting a JSON value to a string throws if it is of another type, so a child with a
    // non-string name fails the test too.
    for (const auto& c : dump["children"]) names.push_back(c["name"]);
    EXPECT_NE(std::find(names.begin(), names.end(), "dragCard"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "textPanel"), names.end());
}

TEST(SceneViewerProgram, WithoutADisplayItFallsBackToHeadless) {
    testing::TempDir dir;
    const auto shot = dir.file("scene.png");
    // Leaves out --headless on purpose: the missing display alone must lead to the fallback, which
    // is announced on the error stream yet still ends with code 0 and a screenshot.
    const auto run = runViewer({"--run-for", "100", "--screenshot", shot.string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.errors.find("[WindowBackend] no display"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(SceneViewerProgram, UnknownOptionExitsWithCodeTwo) {
    const auto run = runViewer({"--headless", "--fast"});
    EXPECT_EQ(run.exitCode, 2);
    // The complaint carries the program's name and is followed by the usage text, both on the
    // error stream.
    const std::string& message = run.errors;
    EXPECT_NE(message.find("scene_viewer: unknown option '--fast'"), std::string::npos) << message;
    EXPECT_NE(message.find("usage: scene_viewer"), std::string::npos) << message;
}

}  // namespace
}  // namespace platform
