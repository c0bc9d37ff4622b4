// The lesson browser as a program, driven by a script the way a pupil uses it: the grade
// from the selecter's pop-up, a unit of the grade, then a lesson's link in the table.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/TempDir.h"

namespace e2e {
namespace {

using platform::testing::ChildProcess;
using platform::testing::readFile;
using platform::testing::TempDir;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class LessonBrowserProgramTest : public ::testing::Test {
protected:
    ChildProcess::Result run(const std::string& script) const {
        std::ofstream(dir_.file("script.txt"), std::ios::binary) << script;
        return ChildProcess::run({HX_LESSONS_PATH, "--root", TOOLKIT_ASSETS, "--log", dir_.file("run.log").string(),
                                  "--script", dir_.file("script.txt").string()},
                                 {.withoutDisplay = true});
    }
    std::string log() const { return readFile(dir_.file("run.log")); }
    std::string tree() const { return readFile(dir_.file("tree.json")); }
    std::string dumpAt(int ms) const { return "at " + std::to_string(ms) + " dump " + dir_.file("tree.json").string() + "\n"; }

    TempDir dir_;
};

// Stage positions from layouts/lessons.xml: the selecter's button, its third row when open,
// the second unit, the link of the table's second row.
constexpr const char* kChooseThirdGrade = "at 100 click 298 86\nat 400 click 145 166\n";
constexpr const char* kChooseSecondUnit = "at 700 click 60 158\n";
constexpr const char* kOpenSecondLesson = "at 1000 click 593 193\n";

TEST_F(LessonBrowserProgramTest, ChoosingAGradeRefillsUnitsAndLessons) {
    const auto result = run(std::string(kChooseThirdGrade) + kChooseSecondUnit + dumpAt(1300));
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(has(log(), "[hx-lessons] grade 三年级")) << log();
    const std::string dump = tree();
    for (const char* shown : {"\"三年级\"", "\"乘法\"", "\"自然\"", "\"· 植物的一生\"", "\"· 水的三态\"", "\"单元复习\"", "\"刘老师\""})
        EXPECT_TRUE(has(dump, shown)) << shown;
    // Nothing of the first grade is left, neither its lessons nor its units' topics.
    for (const char* gone : {"\"认识数字\"", "数一数", "王老师", "· 乘法口诀"}) EXPECT_FALSE(has(dump, gone)) << gone;
    EXPECT_FALSE(has(dump, "▶"));
}

TEST_F(LessonBrowserProgramTest, ArrowKeysMoveThroughTheUnitListOnceItIsPressed) {
    const auto result = run(std::string(kChooseSecondUnit) + "at 900 key 38\n" + dumpAt(1100));
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string dump = tree();
    EXPECT_TRUE(has(dump, "\"· 比大小\"")) << dump;  // back on the first unit's topics
    EXPECT_FALSE(has(dump, "\"· 圆形\""));
}

TEST_F(LessonBrowserProgramTest, LessonLinkLogsAndHighlightsThatLessonOnly) {
    const auto result = run(std::string(kChooseThirdGrade) + kOpenSecondLesson + dumpAt(1300));
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string text = log();
    EXPECT_TRUE(has(text, "[hx-lessons] open lesson g3-2 两位数乘法")) << text;
    EXPECT_EQ(text.find("open lesson"), text.rfind("open lesson"));  // one click, one opening
    const std::string dump = tree();
    EXPECT_TRUE(has(dump, "\"▶ 两位数乘法\""));
    EXPECT_TRUE(has(dump, "\"乘法口诀\""));  // the other rows stay as they were
    EXPECT_EQ(dump.find("▶"), dump.rfind("▶"));
}

TEST_F(LessonBrowserProgramTest, AnotherGradeDropsTheHighlight) {
    const auto result = run(std::string(kChooseThirdGrade) + kOpenSecondLesson +
                            "at 1300 click 298 86\nat 1600 click 145 143\n" + dumpAt(1900));
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(has(log(), "[hx-lessons] grade 二年级"));
    const std::string dump = tree();
    EXPECT_TRUE(has(dump, "\"进位加法\""));
    EXPECT_FALSE(has(dump, "▶"));
}

}  // namespace
}  // namespace e2e
