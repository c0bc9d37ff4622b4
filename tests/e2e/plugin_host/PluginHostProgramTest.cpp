#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "HostProcess.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/TempDir.h"

namespace e2e {
namespace {

using platform::testing::TempDir;

std::shared_ptr<platform::PixelBuffer> readImage(const std::filesystem::path& path) {
    const std::string png = readFile(path);
    return platform::ImageCodec::decode(platform::Bytes(png.begin(), png.end()));
}

// A 1-pixel line on whole coordinates covers two rows of pixels by half: grey, not black.
constexpr int kDrawn = 200;
// The gap keeps the two checks apart: half black over white is about 128 and counts as drawn,
// untouched white is 255 and counts as blank, and 200 to 250 counts as neither.
constexpr int kBlank = 250;

// The darkest grey level of the pixels in a small square around (x, y).
int darkestAround(const platform::PixelBuffer& image, int x, int y) {
    int darkest = 255;
    // The line may lie on the rows to either side of its coordinate, so for y = 100 the rows 99 to
    // 101 are searched. The mask keeps the lowest byte, which is the grey level as long as the
    // channels are equal.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) darkest = std::min<int>(darkest, image.getPixel(x + dx, y + dy) & 0xFF);
    return darkest;
}

class PluginHostProgramTest : public ::testing::Test {
protected:
    // The script has a fixed name, so a second run in the same test replaces it. The common
    // options go in front of the test's own.
    HostRun run(std::vector<std::string> arguments, const std::string& script) {
        writeFile(dir_.file("script.txt"), script);
        arguments.insert(arguments.begin(), {"--plugin", PROTRACTOR_MODULE_PATH, "--script", dir_.file("script.txt").string(),
                                             "--log", dir_.file("host.log").string()});
        return runHost(arguments);
    }
    std::string log() const { return readFile(dir_.file("host.log")); }
    std::string file(const char* name) const { return dir_.file(name).string(); }

    TempDir dir_;
};

// The teacher draws a 45° angle; the blobs come out as the script drains them, and blobs
// given to the copy replay on it or are refused whole.
TEST_F(PluginHostProgramTest, ScriptDrivesTheModuleAndPrintsItsBlobs) {
    const HostRun host = run({"--role", "teacher"},
                             "# a teacher's first angle\n"
                             "at 0 getdata\n"
                             "at 10 press 100 100\n"
                             "at 20 release 100 100\n"
                             "at 30 click 200 100\n"
                             "at 40 move 200 200\n"
                             "at 45 key 65\n"
                             "at 45 touch-begin 300 300\n"  // the protractor takes neither
                             "at 45 touch-end 300 300\n"
                             "at 50 getdata\n"
                             "at 50 getdata\n"
                             "at 70 update 000000010000006400000064000000c8000000960000003200000096\n"
                             "at 80 update 0000000100000064\n"
                             "at 80 update\n"
                             "at 100 dump " + file("tree.json") + "\n" +
                             "at 100 screenshot " + file("shot.png") + "\n");
    ASSERT_EQ(host.exitCode, 0) << host.err;
    const std::vector<std::string> expected = {
        "getdata 00000000",
        "getdata 000000010000006400000064000000c800000064000000c8000000c8",
        "getdata 00000000",
        "update-failed blob of 8 bytes ends inside a record at byte 4",
    };
    EXPECT_EQ(host.lines(), expected);
    EXPECT_NE(log().find("[plugin-host] resize 900x800"), std::string::npos) << log();

    // The update at 70 ms was replayed at 87 ms.
    const auto tree = nlohmann::json::parse(readFile(dir_.file("tree.json")));
    EXPECT_EQ(tree["children"][0]["class"], "Test5");
    EXPECT_EQ(named(tree, "lbl")["text"], "108\u00B0");
    const auto shot = readImage(dir_.file("shot.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 900);
    EXPECT_LT(darkestAround(*shot, 150, 100), kDrawn);  // the first arm, drawn by the click at 30 ms
}

TEST_F(PluginHostProgramTest, SizesThePluginAndLogsEachNewSize) {
    const HostRun host = run({"--role", "student", "--size", "640x480", "--screenshot", file("end.png")},
                             "at 5 setsize 300 200\nat 6 setsize 300 200\nat 7 setsize 0 0\n");
    ASSERT_EQ(host.exitCode, 0) << host.err;
    std::vector<std::string> resizes;
    std::istringstream text(log());
    for (std::string line; std::getline(text, line);)
        if (line.find("resize") != std::string::npos) resizes.push_back(line);
    // The repeated 300x200 adds no line, and 0x0 gives 900x800, the size logged in a run without
    // --size, not the 640x480 asked for here.
    const std::vector<std::string> expected = {"[plugin-host] resize 640x480", "[plugin-host] resize 300x200",
                                               "[plugin-host] resize 900x800"};
    EXPECT_EQ(resizes, expected);
    const auto shot = readImage(dir_.file("end.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 640);  // the stage keeps the size the run began with
    EXPECT_EQ(shot->height(), 480);
}

// The teacher draws on the left copy; the relay carries the records to the student's copy
// on the right, which draws the same angle.
TEST_F(PluginHostProgramTest, PairRelaysTheTeachersDrawingToTheStudent) {
    const HostRun host = run({"--pair", "--relay-ms", "50"},
                             "at 0 click 300 400\n"
                             "at 10 click 600 400\n"
                             "at 20 move 300 200\n"
                             "at 30 move 450 250\n"
                             "at 40 press 450 250\n"
                             "at 200 screenshot " + file("pair.png") + "\n" +
                             "at 200 dump " + file("pair.json") + "\n" +
                             "at 210 getdata\n");
    ASSERT_EQ(host.exitCode, 0) << host.err;
    EXPECT_EQ(host.lines(), std::vector<std::string>{"getdata 00000000"});  // the relay took everything

    const auto trees = nlohmann::json::parse(readFile(dir_.file("pair.json")));
    EXPECT_EQ(named(trees["teacher"], "lbl")["text"], "315\u00B0");
    EXPECT_EQ(named(trees["student"], "lbl")["text"], "315\u00B0");

    const auto shot = readImage(dir_.file("pair.png"));
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 900 + 8 + 900);
    const int student = 908;
    EXPECT_LT(darkestAround(*shot, 450, 400), kDrawn);            // the teacher's first arm
    EXPECT_LT(darkestAround(*shot, student + 450, 400), kDrawn);  // replayed on the student's copy
    EXPECT_LT(darkestAround(*shot, student + 375, 325), kDrawn);  // with its second arm
    EXPECT_GT(darkestAround(*shot, student + 300, 300), kBlank);  // and not the arm of an earlier move
}

TEST_F(PluginHostProgramTest, PairGetDataRelaysAtOnceAndUpdatesGoToTheStudent) {
    const HostRun host = run({"--pair", "--relay-ms", "100000"},
                             "at 0 click 100 100\n"
                             "at 10 click 200 100\n"
                             "at 20 move 200 200\n"
                             "at 30 getdata\n"
                             "at 40 update 000000010000006400000064000000c8000000960000003200000096\n"
                             "at 100 dump " + file("pair.json") + "\n");
    ASSERT_EQ(host.exitCode, 0) << host.err;
    EXPECT_EQ(host.lines(),
              std::vector<std::string>{"getdata 000000010000006400000064000000c800000064000000c8000000c8"});
    const auto trees = nlohmann::json::parse(readFile(dir_.file("pair.json")));
    EXPECT_EQ(named(trees["teacher"], "lbl")["text"], "45\u00B0");
    EXPECT_EQ(named(trees["student"], "lbl")["text"], "108\u00B0");  // 45 at 47 ms, then 108 at 64 ms
}

// Resized, the copies keep their place side by side: the screenshot takes the new size and
// the pointer reaches the copy that is now under it.
TEST_F(PluginHostProgramTest, PairFollowsTheCopiesNewSize) {
    const HostRun host = run({"--pair", "--size", "800x600"},
                             "at 10 setsize 500 300\n"
                             "at 20 click 600 150\n"  // on the student's copy, which begins at 508
                             "at 30 click 700 150\n"
                             "at 40 screenshot " + file("small.png") + "\n" +
                             "at 40 dump " + file("pair.json") + "\n" +
                             "at 50 setsize 600 700\n"
                             "at 60 screenshot " + file("large.png") + "\n");
    ASSERT_EQ(host.exitCode, 0) << host.err;
    const auto small = readImage(dir_.file("small.png"));
    ASSERT_TRUE(small);
    EXPECT_EQ(std::pair(small->width(), small->height()), std::pair(500 + 8 + 500, 300));
    EXPECT_LT(darkestAround(*small, 650, 150), kDrawn);  // the arm the clicks drew
    const auto trees = nlohmann::json::parse(readFile(dir_.file("pair.json")));
    EXPECT_EQ(named(trees["student"], "lineLayer")["width"], 101);
    EXPECT_EQ(named(trees["teacher"], "lineLayer")["width"], 0);
    const auto large = readImage(dir_.file("large.png"));
    ASSERT_TRUE(large);
    EXPECT_EQ(std::pair(large->width(), large->height()), std::pair(600 + 8 + 600, 700));
}

TEST_F(PluginHostProgramTest, RefusesBadUse) {
    const struct {
        std::vector<std::string> arguments;
        std::string script;
        int exitCode;
        const char* message;
    } cases[] = {
        {{}, "", 2, "give either --role teacher|student or --pair"},
        {{"--role", "teacher", "--pair"}, "", 2, "give either --role teacher|student or --pair"},
        {{"--role", "parent"}, "", 2, "--role must be teacher or student"},
        {{"--role", "teacher", "--size", "900"}, "", 2, "--size needs WxH"},
        {{"--role", "teacher"}, "at 0 getdata\nat 5 wave 1 2\n", 2, "line 2: unknown command 'wave'"},
        {{"--role", "teacher"}, "at -1 getdata\n", 2, "line 1: '-1' is not a time"},
        {{"--role", "teacher"}, "at 1 press 10\n", 2, "line 1: expected 'X Y'"},
        {{"--role", "teacher"}, "at 1 update 0g\n", 2, "line 1: '0g' is not hexadecimal bytes"},
    };
    for (const auto& c : cases) {
        const HostRun host = run(c.arguments, c.script);
        EXPECT_EQ(host.exitCode, c.exitCode) << c.message;
        EXPECT_NE(host.err.find(c.message), std::string::npos) << host.err;
    }
    // The module file is checked before anything runs, under the name given.
    writeFile(file("notes.so"), "not a module");
    const struct {
        std::string plugin;
        std::string message;
    } modules[] = {
        {file("Nothing.so"), "--plugin: " + file("Nothing.so") + " is no file"},
        {"/etc/passwd", "--plugin: /etc/passwd names no module: there is no /etc/passwd.so"},
        {file("notes.so"), "--plugin: " + file("notes.so") + " is no module (not a shared object)"},
    };
    for (const auto& m : modules) {
        const HostRun host = runHost({"--plugin", m.plugin, "--role", "teacher", "--headless"});
        EXPECT_EQ(host.exitCode, 2) << m.plugin;
        EXPECT_NE(host.err.find(m.message), std::string::npos) << host.err;
    }
}

}  // namespace
}  // namespace e2e
