// The image box fed over HTTP: the inner buffer and its padding, failed and undecodable
// pictures, cancelling, the counter, the background with its highlight, editor mode,
// clicks and the exports.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/InputInjector.h"
#include "toolkit/bitmapui/HxImageBox.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui::testing {
namespace {

class HxImageBoxTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        // Widths are chosen against the default box of 60: 40 is narrower, 80 wider, 60 equal.
        // junk.png is sent as a picture but cannot be decoded, and gone.png fails with 404.
        server_ = std::make_unique<platform::testing::HttpTestServer>();
        server_->serve("/wide.png", platform::ImageCodec::encodePng(*patterned(40, 30)), "image/png");
        server_->serve("/big.png", platform::ImageCodec::encodePng(*patterned(80, 80)), "image/png");
        server_->serve("/edge.png", platform::ImageCodec::encodePng(*patterned(60, 20)), "image/png");
        server_->serve("/junk.png", std::string("not a picture at all"), "image/png");
        server_->serveStatus("/gone.png", 404);
    }
    void TearDown() override {
        // The server goes first, undoing SetUp() in reverse order.
        server_.reset();
        SkinTest::TearDown();
    }
    void load(HxImageBox& box, const std::string& path) {
        box.setLogo(server_->url(path));
        waitForDelivery(path);
    }
    // A second request for the address joins the box's and is answered after it.
    void waitForDelivery(const std::string& path) {
        // The wait relies on requests for one address being answered in the order they were made,
        // so once this one is called the box has had its turn. The flag is captured by reference
        // and must outlive the wait.
        bool delivered = false;
        net::StepLoader::me().addLoad(server_->url(path), platform::Value([&](const platform::ValueList&) {
            delivered = true;
        }), false);
        waitFor([&] { return delivered; });
    }
    std::shared_ptr<HxImageBox> build(const std::string& xml, bool editor = false) {
        // A null container is what makes the reader build for the editor. The name ib passed below
        // must match the atlas given to addAtlas().
        const auto container = editor ? nullptr : std::make_shared<platform::DrawingContainer>();
        return std::dynamic_pointer_cast<HxImageBox>(
            LayoutReader::getCompoentByXML(platform::XmlDocument::parse(xml).root(), container, "", "ib"));
    }
    std::unique_ptr<platform::testing::HttpTestServer> server_;
};

// Padding is half of what the width leaves over, (60 - 40) / 2 = 10, and is used on both axes, so
// the buffer is 60 - 2 * 10 = 40 square although the picture is 30 high.
TEST_F(HxImageBoxTest, BufferIsMadeOnceAndPicturesArePaddedByTheirWidth) {
    const auto box = std::make_shared<HxImageBox>();
    load(*box, "/wide.png");
    ASSERT_TRUE(box->hasLogoData());
    const auto buffer = box->logoData();
    EXPECT_EQ(box->padding(), 10u);
    EXPECT_EQ(buffer->width(), 40);
    EXPECT_EQ(buffer->height(), 40);
    EXPECT_EQ(box->logoImg()->x(), 10);
    EXPECT_EQ(box->logoImg()->y(), 10);
    EXPECT_EQ(box->getChildIndex(*box->logoImg()), box->numChildren() - 1);
    // 40 x 30 stretched to 40 x 40: the bottom row shows the picture's last row.
    EXPECT_EQ(buffer->getPixel32(0, 0), patternAt(0, 0));
    EXPECT_NEAR(double((buffer->getPixel32(20, 39) >> 8) & 0xFF), 29, 1);

    // 80 is wider than the box, so padding is 0, yet the 40 x 40 buffer from the first picture is
    // kept and the new one is scaled into it: buffer column 39 shows about picture column 79.
    load(*box, "/big.png");
    EXPECT_EQ(box->padding(), 0u);
    EXPECT_EQ(box->logoData(), buffer);
    EXPECT_EQ(buffer->width(), 40);
    EXPECT_EQ(box->logoImg()->x(), 0);
    EXPECT_NEAR(double((buffer->getPixel32(39, 0) >> 16) & 0xFF), 79, 2);

    // Needs a new box, since the first one holds on to its 40 pixel buffer.
    const auto edge = std::make_shared<HxImageBox>();
    load(*edge, "/edge.png");  // exactly as wide as the box
    EXPECT_EQ(edge->padding(), 0u);
    EXPECT_EQ(edge->logoData()->width(), 60);
}

TEST_F(HxImageBoxTest, MissingOrUndecodablePicturesShowBlack) {
    for (const std::string path : {"/gone.png", "/junk.png"}) {
        SCOPED_TRACE(path);
        const auto box = std::make_shared<HxImageBox>(nullptr, 60, 60, true);
        load(*box, path);
        // A failed picture still makes the buffer, opaque black and without padding, so
        // hasLogoData() does not tell success from failure.
        ASSERT_TRUE(box->hasLogoData());
        EXPECT_EQ(box->padding(), 0u);
        EXPECT_EQ(box->logoData()->getPixel32(30, 30), 0xFF000000u);
    }
}

TEST_F(HxImageBoxTest, ClearingTheUrlCancelsAPendingPicture) {
    const auto box = std::make_shared<HxImageBox>();
    box->setLogo(server_->url("/wide.png"));
    // Called while the answer is outstanding. waitForDelivery() then lets the request finish, so
    // an empty box shows that the late picture was ignored and not that it was still on its way.
    box->setUrl("");
    waitForDelivery("/wide.png");
    EXPECT_FALSE(box->hasLogoData());
    EXPECT_EQ(box->logoData(), nullptr);
    EXPECT_EQ(box->numChildren(), 0);
}

TEST_F(HxImageBoxTest, BoxWithoutSizeLogsAndDrawsNothing) {
    // A width of 0 leaves no room for a buffer; the picture's address goes into the log line.
    const auto box = std::make_shared<HxImageBox>(nullptr, 0, 60);
    load(*box, "/wide.png");
    EXPECT_FALSE(box->hasLogoData());
    EXPECT_TRUE(log().contains("[HxImageBox:非法的宽度和高度] " + server_->url("/wide.png")));
}

TEST_F(HxImageBoxTest, ClicksReachTheHandlerFromTheFirstPictureOn) {
    int clicks = 0;
    const auto box = std::make_shared<HxImageBox>([&](HxImageBox&) { ++clicks; });
    stage().addChild(box);
    platform::testing::InputInjector input(stage());
    input.click(30, 30);
    // An empty box reports no click even inside its 60 x 60 area; the handler starts to work with
    // the first picture and stops with unsetup().
    EXPECT_EQ(clicks, 0);
    load(*box, "/big.png");
    input.click(30, 30);
    EXPECT_EQ(clicks, 1);
    box->unsetup();
    input.click(30, 30);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box->logoData(), nullptr);
}

TEST_F(HxImageBoxTest, CounterShowsZeroUntilANumberIsSetWhileItExists) {
    const auto box = std::make_shared<HxImageBox>(nullptr, 80, 60);
    // There is no counter yet, so 7 is not remembered and the text starts at 0.
    box->setNum(7);
    box->setShowNum(true);
    ASSERT_TRUE(box->numShower());
    EXPECT_EQ(box->numShower()->text(), "0");
    // The 20 x 20 text sits in the lower right corner: 80 - 20 = 60 and 60 - 20 = 40.
    EXPECT_EQ(box->numShower()->x(), 60);
    EXPECT_EQ(box->numShower()->y(), 40);
    // A right-aligned 20 x 20 text in the counter colour with a black glyph outline.
    EXPECT_EQ(box->numShower()->textColor(), 0xD4CC75);
    EXPECT_EQ(box->numShower()->fontBorder(), 0);
    ASSERT_TRUE(box->numShower()->filter);
    EXPECT_EQ(box->numShower()->filter->color, 0x000000u);
    EXPECT_EQ(box->numShower()->align(), HxText::RIGHT);
    EXPECT_EQ(box->numShower()->width(), 20);
    EXPECT_EQ(box->numShower()->height(), 20);
    box->setNum(3);
    EXPECT_EQ(box->numShower()->text(), "3");
    load(*box, "/wide.png");  // the counter stays above the picture
    EXPECT_EQ(box->getChildIndex(*box->numShower()), box->numChildren() - 1);
    box->setShowNum(false);
    EXPECT_EQ(box->numShower(), nullptr);
    EXPECT_EQ(box->numChildren(), 1);
}

TEST_F(HxImageBoxTest, BackgroundIsHighlightedAndReplacedByTheNextMirrorBox) {
    addAtlas("ib", {{"ui/frame.png", patterned(20, 20), {7, 7, 0, 0}}});
    const auto box = build("<HxImageBox width='50' height='40' bg='ui/frame.png' cutx='7' cuty='7' shownum='1'/>");
    ASSERT_TRUE(box && box->hasSkin());
    const auto first = box->bgBox();
    EXPECT_EQ(first->width(), 50);
    EXPECT_FALSE(box->selected());
    box->setSelected(true);
    EXPECT_TRUE(box->selected());
    box->setSelected(false);
    EXPECT_FALSE(box->selected());
    // A mirror box added as a child takes over as background: the old one is detached, and the new
    // one is given the box's width of 50 and follows the later change to 70.
    const auto second = std::make_shared<HxMirrorBox>();
    box->addChild(second);
    EXPECT_EQ(box->bgBox(), second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(second->width(), 50);
    box->setSize(70, 30);
    EXPECT_EQ(second->width(), 70);
    // Without a background, selecting does nothing.
    const auto plain = std::make_shared<HxImageBox>();
    plain->setSelected(true);
    EXPECT_FALSE(plain->selected());
}

TEST_F(HxImageBoxTest, EditorPlaceholderLiesUnderEverythingUntilCleared) {
    const auto box = build("<HxImageBox width='50' height='40'/>", true);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->bgShapeFlg(), 1);
    EXPECT_EQ(box->getChildIndex(*box->bgShape()), 0);
    // The last pixel inside 50 x 40 is red, so the placeholder reaches the far corner. After the
    // shrink to 20 x 20 pixel (30, 30) is empty, which shows that the old, larger area is cleared.
    EXPECT_EQ(rendered(*box, 50, 40)->getPixel32(49, 39), 0xFFFF0000u);
    box->setSize(20, 20);
    EXPECT_EQ(rendered(*box, 50, 40)->getPixel32(30, 30), 0u);
    box->clearVirtualBackground();
    EXPECT_EQ(box->bgShapeFlg(), 0);
    EXPECT_EQ(box->numChildren(), 0);
    box->setSize(30, 30);
    EXPECT_EQ(box->width(), 30);
}

TEST_F(HxImageBoxTest, ExportsReadBackWithAndWithoutBackground) {
    // The atlas key is the plain path, while the second document carries it escaped, so reading
    // must unescape it and the export must escape it again.
    addAtlas("ib", {{"ui/fr'&<.png", patterned(20, 20), {7, 7, 0, 0}}});
    const std::vector<std::string> documents = {
        "<HxImageBox  name='pic' relx='' rely='' x='1' y='2' moveAction='0'  width='50' height='40' shownum='1' "
        "></HxImageBox>\n",
        "<HxImageBox  name='' relx='' rely='' x='0' y='0' moveAction='0'  width='60' height='60' shownum='0' "
        "bg='ui/fr&apos;&amp;&lt;.png' cutx='7' cuty='7'></HxImageBox>\n"};
    for (const auto& xml : documents) {
        const auto box = build(xml);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->parseToXML(), xml);
        // A second round through the export catches values that change only when read back.
        EXPECT_EQ(build(box->parseToXML())->parseToXML(), xml);
    }
}

}  // namespace
}  // namespace halvern::bitmapui::testing
