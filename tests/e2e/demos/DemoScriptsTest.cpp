/*
 * Runs the demo shell scripts headless and checks the files they leave behind. Each test has the
 * fixture run one script into a temporary directory, gets the dumped tree back as JSON, and looks
 * up nodes by name in both the teacher's and the student's copy.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/TempDir.h"

namespace {

using platform::testing::ChildProcess;

nlohmann::json readJson(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions off, malformed or empty text gives a discarded value instead of throwing.
    return nlohmann::json::parse(text.str(), nullptr, false);
}

// Searches depth first, a node before its children, so the first match in tree order wins. Null
// means not found, and it is also the answer for anything that isn't an object.
nlohmann::json named(const nlohmann::json& node, const std::string& name) {
    if (!node.is_object()) return nullptr;
    if (node.value("name", "") == name) return node;
    for (const auto& child : node.value("children", nlohmann::json::array()))
        if (auto found = named(child, name); !found.is_null()) return found;
    return nullptr;
}

// A demo without a display runs its script and leaves a screenshot and a tree of both
// copies, the student's replaying the teacher's.
class DemoScriptsTest : public ::testing::Test {
protected:
    nlohmann::json runDemo(const std::string& script, const std::string& picture, const std::string& tree) {
        ChildProcess::Options headless;
        headless.environment = {"VEMO_DEMO_HEADLESS=1"};
        // The script receives the build directory and then the directory in which the picture and
        // tree are expected.
        const auto result = ChildProcess::run({std::string(ASSETS_DIR) + "/" + script, BUILD_DIR, out_.path().string()},
                                              headless, std::chrono::seconds(120));
        EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
        EXPECT_GT(std::filesystem::file_size(out_.file(picture)), 1000u) << result.output << result.errors;
        return readJson(out_.file(tree));
    }

    platform::testing::TempDir out_;
};

TEST_F(DemoScriptsTest, TheProtractorDemoDrawsAnAngleThatTheStudentReplays) {
    const auto trees = runDemo("protractor/run_protractor_demo.sh", "protractor.png", "protractor.json");
    for (const char* copy : {"teacher", "student"}) EXPECT_EQ(named(trees[copy], "lbl")["text"], "60°") << copy;
}

// At f itself no image forms: the lens demo ends with the candle inside f, where an
// upright, half transparent image shows.
TEST_F(DemoScriptsTest, TheLensDemoEndsWithTheCandleWhereAnImageShows) {
    const auto trees = runDemo("convex_lens/run_lens_demo.sh", "lens.png", "lens.json");
    for (const char* copy : {"teacher", "student"}) {
        constexpr double kFocalLength = 117, kLensCentre = 425, kCandleHalfWidth = 13;
        // The node's x is its left edge, so half the width is added to reach the candle's middle.
        // That makes u = 412 - x: x = 350 gives 62, and the two checks below accept x between 315
        // and 412, both excluded.
        const double u = kLensCentre - (named(trees[copy], "LaZhu")["x"].get<double>() + kCandleHalfWidth);
        EXPECT_GT(u, 0) << copy << ": the candle stays left of the lens";
        EXPECT_LT(u, kFocalLength - 20) << copy << ": well inside f";
        EXPECT_EQ(named(trees[copy], "_LaZhu")["alpha"], 0.5) << copy;
    }
}

}  // namespace
