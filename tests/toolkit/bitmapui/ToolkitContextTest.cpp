// One reset starts every piece of toolkit-wide state afresh.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "ToolkitTest.h"
#include "platform/core/DynamicObject.h"
#include "platform/core/Error.h"
#include "platform/display/DrawingContainer.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/bitmapui/NSEditor.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/bitmapui/ToolkitContext.h"
#include "toolkit/manager/UiResource.h"

namespace halvern::bitmapui::testing {
namespace {

using ToolkitContextTest = ToolkitTest;

// Puts something into each toolkit-wide service first, so that every check after the reset sees a
// value that had really changed.
TEST_F(ToolkitContextTest, ResetForgetsServicesAnimationsPathsStyleAndAtlas) {
    auto moving = std::make_shared<TestWidget>();
    moving->startX = 100;
    moving->startY = 0;
    moving->setMoveAction(HxComponent::MOVE_LEFT);
    HxComponent::addMoveList(moving);
    // A weak pointer, so the test does not itself keep the ticker alive and spoil the expiry check
    // at the end.
    const std::weak_ptr<HxComponent> oldTicker = HxComponent::me();
    HxComponent::setCmdCaller(std::make_shared<platform::DynamicObject>());
    const auto document = platform::XmlDocument::parse("<TestWidget name='w'/>");
    LayoutReader::getCompoentByXML(document.root(), nullptr, "proj/");
    HxStyle::settings().autoRelease = true;
    HxStyle::setDefaultTextFont("Noto Sans");
    manager::UiResource::me().conf(
        "<data nameString='ctx' width='2' height='2'><res path='a.png' name='a.png' type='2' posx='0' posy='0' "
        "w='1' h='1' cutx1='0' cuty1='0' cutx2='0' cuty2='0'/></data>");
    manager::UiResource::me().bitmapdata(std::make_shared<platform::PixelBuffer>(2, 2, true, 0));
    // Proves that the entry could be found before the reset; otherwise its absence afterwards
    // would mean nothing.
    ASSERT_TRUE(manager::UiResource::me().getUiData("a.png", "ctx"));

    ToolkitContext::reset();

    EXPECT_EQ(HxComponent::moveListSize(), 0u);
    EXPECT_FALSE(HxComponent::cmdCaller());
    EXPECT_EQ(HxComponent::projectPath(), "");
    EXPECT_FALSE(HxStyle::settings().autoRelease);
    EXPECT_NE(HxStyle::defaultTextFont(), "Noto Sans");
    EXPECT_FALSE(manager::UiResource::me().getUiData("a.png", "ctx"));
    // The moving component is left where it was: nothing ticks for it any more.
    const double x = moving->x();
    tick(3);
    EXPECT_EQ(moving->x(), x);
    EXPECT_TRUE(oldTicker.expired());  // released from the loop, its frame tick with it
}

TEST_F(ToolkitContextTest, ResetInsideADocumentsCompletionLeavesTheReaderSound) {
    writeFile("a.xml", "<root><TestWidget name='a'/></root>");
    writeFile("b.xml", "<root><TestWidget name='b'/></root>");
    auto first = std::make_shared<platform::DrawingContainer>();
    auto second = std::make_shared<platform::DrawingContainer>();
    bool secondDone = false;
    // The reset runs while the reader is still inside this document's completion, and the throw
    // then leaves through the same call. The reader has to come out of both able to take another
    // document.
    HxComponent::getComponentByURL("a.xml", first, [] {
        ToolkitContext::reset();
        throw platform::Error("after the reset");
    });
    // The completion throws and so sets no flag; the reader going idle is the sign that the first
    // document is over.
    waitFor([] { return !LayoutReader::busy(); });
    HxComponent::getComponentByURL("b.xml", second, [&] { secondDone = true; });
    waitFor([&] { return secondDone; });
    // The element was added before the completion ran, so neither the reset nor the error takes it
    // out of its container.
    EXPECT_EQ(first->numChildren(), 1);
    EXPECT_EQ(second->numChildren(), 1);
    // The error is caught and logged with the document's name and the message, instead of escaping
    // into the event loop.
    EXPECT_TRUE(log().contains("[HxComponent] 处理配置文件a.xml失败，报错信息：\nafter the reset"));
}

}  // namespace
}  // namespace halvern::bitmapui::testing
