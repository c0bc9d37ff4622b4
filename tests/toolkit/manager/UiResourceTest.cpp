/*
 * Tests the registry that cuts named pictures out of an atlas image. An XML description and an
 * image arrive through conf() and bitmapdata(), in either order; once both are there, the pictures
 * are built, stored under namespace and path, and the ready callback is called. A further atlas
 * arrives as another such pair and adds to the registry. The helpers make a small image with known
 * colours and descriptions to go with it, which lets the tests tell from a pixel where a picture
 * was cut.
 */
#include "toolkit/manager/UiResource.h"

#include <gtest/gtest.h>

#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/LogCapture.h"
#include "toolkit/util/UiData.h"

namespace halvern::manager {
namespace {

using platform::Value;
using platform::ValueList;

// An 8 x 8 atlas: red left half, green right half, the bottom-right quarter half transparent.
std::shared_ptr<platform::PixelBuffer> atlasImage() {
    auto image = std::make_shared<platform::PixelBuffer>(8, 8, true, 0);
    image->fillRect({0, 0, 4, 8}, 0xFFFF0000);
    image->fillRect({4, 0, 4, 8}, 0xFF00FF00);
    // Drawn last over the green half, it replaces those pixels instead of blending: a test below
    // reads alpha 0x80 here.
    image->fillRect({4, 4, 4, 4}, 0x8000FF00);
    return image;
}

std::string description(const std::string& nameString, const std::string& entries) {
    return "<data nameString='" + nameString + "' subUIResource='more' width='8' height='8'>" + entries +
           "</data>";
}

std::string res(const std::string& path, int x, int y, int w, int h, const std::string& cuts = "1 2 3 4") {
    // cuts must hold four integers, in the order cutx1, cuty1, cutx2, cuty2, which is also the
    // order of UiData's data array.
    std::istringstream in(cuts);
    int c1, c2, c3, c4;
    in >> c1 >> c2 >> c3 >> c4;
    return "<res path='" + path + "' name='" + path + "' type='4' posx='" + std::to_string(x) + "' posy='" +
           std::to_string(y) + "' w='" + std::to_string(w) + "' h='" + std::to_string(h) + "' cutx1='" +
           std::to_string(c1) + "' cuty1='" + std::to_string(c2) + "' cutx2='" + std::to_string(c3) +
           "' cuty2='" + std::to_string(c4) + "' offX='0' offY='0' label='' extData=''/>";
}

class UiResourceTest : public ::testing::Test {
protected:
    // A registry of its own for each test; me() is the program's.
    UiResource atlas;
    platform::testing::LogCapture log;
    std::vector<ValueList> readyCalls;

    Value readyRecorder() {
        // Captures the fixture, so the callback must not be called after the test object is gone.
        return Value([this](const ValueList& args) { readyCalls.push_back(args); });
    }
};

TEST_F(UiResourceTest, BuildsTheSameRegistryWhicheverHalfArrivesFirst) {
    const std::string conf = description("skin", res("ui/red.png", 0, 0, 2, 2, "5 6 7 8") + res("ui/green.png", 4, 0, 3, 3));
    // The registry is new in both rounds, so the second cannot pass on pictures from the first.
    for (bool descriptionFirst : {true, false}) {
        SCOPED_TRACE(descriptionFirst ? "description first" : "image first");
        UiResource registry;
        std::vector<ValueList> calls;
        registry.ready(Value([&](const ValueList& args) { calls.push_back(args); }));
        if (descriptionFirst) registry.conf(conf);
        else registry.bitmapdata(atlasImage());
        // One half alone must not raise the ready call; the other half follows below.
        EXPECT_TRUE(calls.empty());
        if (descriptionFirst) registry.bitmapdata(atlasImage());
        else registry.conf(conf);

        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].at(0).asString(), "skin");
        EXPECT_EQ(calls[0].at(1).asString(), "more");
        ASSERT_EQ(registry.lib().size(), 2u);
        auto red = registry.getUiData("ui/red.png", "skin");
        ASSERT_TRUE(red && red->bitmapData);
        EXPECT_EQ(red->bitmapData->width(), 2);
        EXPECT_EQ(red->bitmapData->getPixel32(1, 1), 0xFFFF0000u);
        EXPECT_EQ(red->data, (std::array<std::int32_t, 4>{5, 6, 7, 8}));
        EXPECT_EQ(red->type(), 4u);
        EXPECT_EQ(red->name(), "ui/red.png");
        EXPECT_EQ(red->nameString(), "skin");
        EXPECT_EQ(registry.getUiData("ui/green.png", "skin")->bitmapData->getPixel32(0, 0), 0xFF00FF00u);
    }
}

TEST_F(UiResourceTest, KeepsNamespacesSideBySideAndTheLaterPictureOfOneKey) {
    atlas.ready(readyRecorder());
    atlas.conf(description("a", res("ui/p.png", 0, 0, 2, 2)));
    atlas.bitmapdata(atlasImage());
    atlas.conf(description("b", res("ui/p.png", 4, 0, 2, 2)));
    atlas.bitmapdata(atlasImage());
    EXPECT_EQ(readyCalls.size(), 2u);
    EXPECT_EQ(atlas.getUiData("ui/p.png", "a")->bitmapData->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(atlas.getUiData("ui/p.png", "b")->bitmapData->getPixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(atlas.getUiData("ui/p.png", "c"), nullptr);

    // Same namespace and path as the first picture, so this replaces it and the size stays 2; the
    // pixel turns from red to green as x moves from 0 to 4.
    atlas.conf(description("a", res("ui/p.png", 4, 0, 2, 2)));
    atlas.bitmapdata(atlasImage());
    EXPECT_EQ(atlas.lib().size(), 2u);
    EXPECT_EQ(atlas.getUiData("ui/p.png", "a")->bitmapData->getPixel32(0, 0), 0xFF00FF00u);
}

TEST_F(UiResourceTest, AnEmptyNamespaceGivesKeysWithALeadingUnderscore) {
    atlas.conf("<data>" + res("ui/p.png", 0, 0, 1, 1) + "<other path='x'/></data>");
    atlas.bitmapdata(atlasImage());
    ASSERT_EQ(atlas.lib().size(), 1u);
    // Keys are the namespace, an underscore and the path; with no nameString the first part is
    // empty. The <other> element adds no entry, so the size is 1.
    EXPECT_EQ(atlas.lib().begin()->first, "_ui/p.png");
    EXPECT_NE(atlas.getUiData("ui/p.png", ""), nullptr);
}

TEST_F(UiResourceTest, KeepsTheAlphaAndLeavesWhatLiesOutsideTheAtlasTransparent) {
    // edge covers atlas columns and rows 6 to 9, of which 6 and 7 exist: its pixels 0 and 1 carry
    // the atlas, 2 and 3 stay 0. corner starts at -1, so its pixel (1, 1) is atlas pixel (0, 0),
    // which is red.
    atlas.conf(description("s", res("edge", 6, 6, 4, 4) + res("corner", -1, -1, 2, 2)));
    atlas.bitmapdata(atlasImage());
    auto edge = atlas.getUiData("edge", "s")->bitmapData;
    EXPECT_EQ(edge->getPixel32(0, 0) >> 24, 0x80u);  // the source's alpha, not blended to opaque
    EXPECT_EQ(edge->getPixel32(1, 1) >> 24, 0x80u);
    EXPECT_EQ(edge->getPixel32(2, 2), 0u);
    EXPECT_EQ(edge->getPixel32(3, 0), 0u);
    auto corner = atlas.getUiData("corner", "s")->bitmapData;
    EXPECT_EQ(corner->getPixel32(0, 0), 0u);
    EXPECT_EQ(corner->getPixel32(1, 1), 0xFFFF0000u);
}

TEST_F(UiResourceTest, StoresAnInvalidPictureWithoutPixels) {
    // A size of 0, and one larger than any pixel buffer can be.
    atlas.conf(description("s", res("flat", 0, 0, 0, 3) + res("huge", 0, 0, 20000, 6) + res("p", 0, 0, 1, 1)));
    atlas.bitmapdata(atlasImage());
    for (const char* path : {"flat", "huge"}) {
        // An invalid entry is still stored, so a lookup gives an object and callers have to check
        // bitmapData, not just the pointer.
        auto invalid = atlas.getUiData(path, "s");
        ASSERT_NE(invalid, nullptr) << path;
        EXPECT_EQ(invalid->bitmapData, nullptr) << path;
        EXPECT_EQ(invalid->name(), "") << path;
        EXPECT_EQ(invalid->data, (std::array<std::int32_t, 4>{0, 0, 0, 0})) << path;
        EXPECT_TRUE(log.contains(std::string("[UiData] 无效的ui配置数据， ") + path));
    }
    EXPECT_NE(atlas.getUiData("p", "s")->bitmapData, nullptr);  // the entries after them are built
}

TEST_F(UiResourceTest, FallsBackToTheOneArgumentReadyCall) {
    std::vector<std::string> got;
    atlas.ready(Value([&](const ValueList& args) {
        // The registry first calls with two arguments; this throw is caught and logged, and the
        // call is repeated with the name alone.
        if (args.size() != 1) throw std::runtime_error("expects one argument");
        got.push_back(args[0].asString());
    }));
    atlas.conf(description("old", res("p", 0, 0, 1, 1)));
    atlas.bitmapdata(atlasImage());
    EXPECT_EQ(got, (std::vector<std::string>{"old"}));
    EXPECT_TRUE(log.contains("[UiResource] 呼叫素材准备完成操作失败，尝试兼容旧版 expects one argument"));
}

TEST_F(UiResourceTest, SettingReadyDiscardsAHalfReceivedAtlas) {
    atlas.conf(description("s", res("p", 0, 0, 1, 1)));
    // Drops the description received above, so the image that follows finds no partner and waits
    // for the next description.
    atlas.ready(readyRecorder());
    atlas.bitmapdata(atlasImage());
    EXPECT_TRUE(readyCalls.empty());
    EXPECT_TRUE(atlas.lib().empty());
    atlas.conf(description("s", res("p", 0, 0, 1, 1)));  // the image is still pending
    EXPECT_EQ(readyCalls.size(), 1u);
}

TEST_F(UiResourceTest, LogsAnUnparsableDescriptionAndKeepsThePendingImage) {
    atlas.ready(readyRecorder());
    atlas.bitmapdata(atlasImage());
    // The broken text does not use up the image: the valid description below completes the atlas
    // without a second bitmapdata().
    atlas.conf("<data><res");
    EXPECT_TRUE(log.contains("无法处理ui配置文件 "));
    EXPECT_TRUE(readyCalls.empty());
    atlas.conf(description("s", res("p", 0, 0, 1, 1)));
    EXPECT_EQ(readyCalls.size(), 1u);
}

}  // namespace
}  // namespace halvern::manager
