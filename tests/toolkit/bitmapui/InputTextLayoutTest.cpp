// Editing one input text must not lay out the other texts of the screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ToolkitTest.h"
#include "platform/display/Keyboard.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/InputInjector.h"
#include "toolkit/bitmapui/HxText.h"

namespace halvern::bitmapui::testing {
namespace {

// Three input texts and one display text sit 30 pixels apart on one stage, so an edit to one can
// be checked against the layout counts of its neighbours.
class InputTextLayoutTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            auto text = std::make_shared<HxText>("text " + std::to_string(i));
            if (i < 3) text->setType(HxText::TYPE_INPUT);  // the last one only shows its text
            text->setSize(80, 20);
            text->setY(30 * i);
            stage().addChild(text);
            texts.push_back(text);
        }
        // Drawn once up front, so the first layout of the texts is not counted against a later
        // edit.
        frame();
    }
    // One frame ticked and drawn, as the window would.
    void frame() {
        // The tick comes before the drawing, so a layout caused by either step is in the counts
        // when they are read.
        tick();
        renderer.renderStage(stage(), target);
    }
    std::vector<std::uint64_t> layoutCounts() const {
        std::vector<std::uint64_t> counts;
        for (const auto& text : texts) counts.push_back(text->textField()->layoutCount());
        return counts;
    }

    std::vector<std::shared_ptr<HxText>> texts;
    platform::PixelBuffer target{200, 140, false, 0xFF000000};
    platform::Renderer renderer;
};

TEST_F(InputTextLayoutTest, AnEditLaysOutOnlyTheEditedTextOnce) {
    platform::testing::InputInjector input(stage());
    // The second text covers y 30 to 50, so y 40 hits it and gives its field the focus that typing
    // needs.
    input.click(10, 40);  // into the second text
    frame();
    ASSERT_EQ(stage().focus(), texts[1]->textField().get());

    struct Edit {
        const char* what;
        std::function<void()> apply;
        const char* text;
    };
    // The order matters: backspace removes the character typed by the first edit.
    const Edit edits[] = {
        {"a typed character", [&] { input.type("字"); }, "字"},
        {"backspace", [&] { input.key(platform::Keyboard::BACKSPACE); }, ""},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        // The counts are taken just before the edit and one is added for the edited text.
        // Comparing the whole list then catches a second layout of that text as well as a layout
        // of any other.
        std::vector<std::uint64_t> expected = layoutCounts();
        ++expected[1];
        const std::string before = texts[1]->text();
        e.apply();
        frame();
        EXPECT_NE(texts[1]->text(), before);
        // A non-empty `text` means the character must be present after the edit, an empty one that
        // it must be gone.
        EXPECT_EQ(texts[1]->text().find("字") != std::string::npos, *e.text != 0);
        EXPECT_EQ(layoutCounts(), expected);
    }
}

}  // namespace
}  // namespace halvern::bitmapui::testing
