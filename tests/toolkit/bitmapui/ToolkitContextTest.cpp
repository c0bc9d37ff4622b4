// One reset starts every piece of toolkit-wide state afresh.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "ToolkitTest.h"
#include "platform/core/DynamicObject.h"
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

// Fills several kinds of shared state, calls reset() once, then reads them back through the static
// accessors.
TEST_F(ToolkitContextTest, ResetForgetsServicesAnimationsPathsStyleAndAtlas) {
    auto moving = std::make_shared<TestWidget>();
    moving->startX = 100;
    moving->startY = 0;
    moving->setMoveAction(HxComponent::MOVE_LEFT);
    HxComponent::addMoveList(moving);
    // Held weakly so that the test itself does not keep the ticker alive; expired() below then
    // shows that the reset dropped its last owner.
    const std::weak_ptr<HxComponent> oldTicker = HxComponent::me();
    HxComponent::setCmdCaller(std::make_shared<platform::DynamicObject>());
    const auto document = platform::XmlDocument::parse("<TestWidget name='w'/>");
    // The third argument becomes the project path, which is why projectPath() is checked for being
    // empty afterwards.
    LayoutReader::getCompoentByXML(document.root(), nullptr, "proj/");
    HxStyle::settings().autoRelease = true;
    HxStyle::setDefaultTextFont("Noto Sans");
    manager::UiResource::me().conf(
        "<data nameString='ctx' width='2' height='2'><res path='a.png' name='a.png' type='2' posx='0' posy='0' "
        "w='1' h='1' cutx1='0' cuty1='0' cutx2='0' cuty2='0'/></data>");
    manager::UiResource::me().bitmapdata(std::make_shared<platform::PixelBuffer>(2, 2, true, 0));
    // Without this, the later check for a missing picture would also pass if the atlas had never
    // been built.
    ASSERT_TRUE(manager::UiResource::me().getUiData("a.png", "ctx"));

    ToolkitContext::reset();

    EXPECT_EQ(HxComponent::moveListSize(), 0u);
    EXPECT_TRUE(oldTicker.expired());  // and its frame tick with it
    EXPECT_FALSE(HxComponent::cmdCaller());
    EXPECT_EQ(HxComponent::projectPath(), "");
    EXPECT_FALSE(HxStyle::settings().autoRelease);
    // Checked as a difference, so the test does not depend on which font is the default.
    EXPECT_NE(HxStyle::defaultTextFont(), "Noto Sans");
    EXPECT_FALSE(manager::UiResource::me().getUiData("a.png", "ctx"));
    // The moving component is left where it was: nothing ticks for it any more.
    const double x = moving->x();
    // Three frames are 60 ms at 20 ms each; the local shared_ptr keeps the component alive to be
    // read.
    tick(3);
    EXPECT_EQ(moving->x(), x);
}

}  // namespace
}  // namespace halvern::bitmapui::testing
