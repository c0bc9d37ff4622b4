/*
 * Draws text fields into pixel buffers and judges the result by single pixels, by the number of
 * inked pixels or by comparing two whole images. Glyph shapes depend on the installed fonts, so a
 * test mostly draws a second field that should look the same or different, instead of using stored
 * pictures. An equal pair could also be two blank images, which is why ink is often counted as
 * well. The caret and alpha tests also need a stage, for focus and for drawing it whole.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"

namespace platform::testing {
namespace {

std::shared_ptr<TextField> field(std::string_view text, double width = 200, double height = 40) {
    auto f = std::make_shared<TextField>();
    f->setWidth(width);
    f->setHeight(height);
    f->setText(text);
    return f;
}

std::shared_ptr<TextField> fieldInFont(std::string_view text, const char* font, double size = 24) {
    auto f = field("", 200, 60);
    TextFormat format;
    format.font = font;
    format.size = size;
    // The default format is set before the text, because it is what newly set text takes on.
    f->setDefaultTextFormat(format);
    f->setText(text);
    return f;
}

TEST(TextFieldRenderTest, HtmlColourReachesThePixels) {
    auto red = field("");
    red->setHtmlText("<font color='#ff0000' size='24'>Red</font> <font color='#0000ff' size='24'>Blue</font>");
    auto image = renderField(*red);
    EXPECT_GT(pixelsNear(*image, 0xFF0000), 20);
    EXPECT_GT(pixelsNear(*image, 0x0000FF), 20);

    auto black = field("");
    black->setHtmlText("<font size='24'>Red Blue</font>");
    // The control for the counts above: black text has no reddish pixels at its edges, so the red
    // found there comes from the font tag.
    auto plain = renderField(*black);
    EXPECT_EQ(pixelsNear(*plain, 0xFF0000), 0);
    EXPECT_GT(pixelsNear(*plain, 0x000000), 20);
}

TEST(TextFieldRenderTest, BackgroundAndBorderFillTheBox) {
    auto f = field("", 30, 20);
    // An empty field draws nothing by itself, so all colours found later come from the background
    // and border.
    EXPECT_EQ(inkPixels(*renderField(*f)), 0);
    f->setBackground(true);
    f->setBackgroundColor(0x00FF00);
    f->setBorder(true);
    f->setBorderColor(0xFF0000);
    auto image = renderField(*f);
    EXPECT_EQ(image->getPixel(0, 0), 0xFF0000u);
    // (0, 0) and (29, 19) are the first and last pixels of a 30 by 20 box, so the border must lie
    // inside the box.
    EXPECT_EQ(image->getPixel(29, 19), 0xFF0000u);
    EXPECT_EQ(image->getPixel(15, 10), 0x00FF00u);
}

TEST(TextFieldRenderTest, TextIsClippedToTheBox) {
    auto f = field("WWWWWWWWWWWWWWWWWWWW", 40, 20);
    // The buffer is far wider than the box of 40, so letters running past the box would land in it
    // and be seen.
    auto image = std::make_shared<PixelBuffer>(200, 40, false, 0xFFFFFFFF);
    Renderer().render(*f, *image);
    for (int y = 0; y < 40; ++y) {
        for (int x = 40; x < 200; ++x) ASSERT_EQ(image->getPixel(x, y), 0xFFFFFFu) << x << "," << y;
    }
    // Without this an empty image would pass the check above.
    EXPECT_GT(inkPixels(*image), 30);
}

TEST(TextFieldRenderTest, PasswordShowsBulletsNeverTheText) {
    auto secret = field("lens42");
    secret->setDisplayAsPassword(true);
    auto shown = field("lens42");
    // Six times U+2022, written as its UTF-8 bytes: one bullet for each character of "lens42".
    auto bullets = field("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");

    auto secretImage = renderField(*secret);
    EXPECT_GT(inkPixels(*secretImage), 10);
    EXPECT_FALSE(sameImage(*secretImage, *renderField(*shown)));
    EXPECT_TRUE(sameImage(*secretImage, *renderField(*bullets)));
    // The text itself is still there for the program.
    EXPECT_EQ(secret->text(), "lens42");
    EXPECT_EQ(secret->length(), 6);

    secret->setDisplayAsPassword(false);
    EXPECT_TRUE(sameImage(*renderField(*secret), *renderField(*shown)));
}

TEST(TextFieldRenderTest, ChineseTextDrawsRealGlyphs) {
    // A missing glyph is drawn as a box of about the same ink whatever the character; real
    // glyphs of 中 (many strokes) and 一 (one stroke) differ widely.
    for (const char* font : {"微软雅黑", "宋体", "SimHei", "sans-serif"}) {
        SCOPED_TRACE(font);
        int many = inkPixels(*renderField(*fieldInFont("中", font)));
        int one = inkPixels(*renderField(*fieldInFont("一", font)));
        // A lower bound for the single stroke, so that the comparison below does not rest on an
        // undrawn glyph.
        EXPECT_GT(one, 10);
        EXPECT_GT(many, one * 2);
    }
}

TEST(TextFieldRenderTest, TheSystemsChineseFontNamesUseTheInstalledCjkFont) {
    // The reference names the installed font directly; each of the other names must give the same
    // pixels, so the test needs this font on the machine.
    auto cjk = renderField(*fieldInFont("课程 Lesson 1", "WenQuanYi Zen Hei"));
    for (const char* font : {"微软雅黑", "Microsoft YaHei", "宋体", "SimSun", "黑体", "SimHei"}) {
        SCOPED_TRACE(font);
        EXPECT_TRUE(sameImage(*renderField(*fieldInFont("课程 Lesson 1", font)), *cjk));
    }
}

TEST(TextFieldRenderTest, AnUnknownFontFallsBackToADrawnDefault) {
    auto unknown = renderField(*fieldInFont("Fallback", "No Such Font Family"));
    // Two blank images would also be equal, so the fallback must first be shown to draw something.
    EXPECT_GT(inkPixels(*unknown), 50);
    EXPECT_TRUE(sameImage(*unknown, *renderField(*fieldInFont("Fallback", "sans-serif"))));
}

TEST(TextFieldRenderTest, AlignmentMovesTheInkWithinTheBox) {
    // Averages the x position of all pixels that are not white, and gives -1 for an image without
    // ink, which avoids dividing by zero.
    auto inkCentre = [](const PixelBuffer& image) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.getPixel(x, y) != 0xFFFFFF) {
                    sum += x;
                    ++count;
                }
            }
        }
        return count ? sum / count : -1;
    };
    double centres[3];
    TextAlign aligns[] = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
    for (int i = 0; i < 3; ++i) {
        auto f = field("abc", 300, 30);
        TextFormat format;
        format.align = aligns[i];
        f->setTextFormat(format);
        centres[i] = inkCentre(*renderField(*f));
    }
    EXPECT_LT(centres[0], 40);
    // The middle of a 300 wide box, with some room because the letters do not carry equal ink on
    // both sides.
    EXPECT_NEAR(centres[1], 150, 8);
    EXPECT_GT(centres[2], 260);
}

TEST(TextFieldRenderTest, HintedAndSmoothGlyphsOfEmbeddedFontsDrawDifferently) {
    auto normal = fieldInFont("Smooth edges", "DejaVu Serif", 13);
    normal->setEmbedFonts(true);
    auto advanced = fieldInFont("Smooth edges", "DejaVu Serif", 13);
    advanced->setEmbedFonts(true);
    // The only difference between the two fields, so any difference between the images comes from
    // the smoothing.
    advanced->setGlyphSmoothing(GlyphSmoothing::Smooth);
    EXPECT_GT(inkPixels(*renderField(*advanced)), 20);
    EXPECT_FALSE(sameImage(*renderField(*normal), *renderField(*advanced)));
}

TEST_F(TextTest, TheCaretShowsOnlyWhileAnInputFieldHasFocus) {
    auto f = addField(0, 0, 100, 30);
    f->setMode(TextFieldMode::Input);
    auto unfocused = renderField(*f);
    // The field is empty, so whatever ink appears once it has the focus is the caret.
    EXPECT_EQ(inkPixels(*unfocused), 0);
    stage().setFocus(f.get());
    auto focused = renderField(*f);
    EXPECT_GT(inkPixels(*focused), 5);
    // One pixel wide, at the start of the box past the gutter.
    EXPECT_NE(focused->getPixel(2, 10), 0xFFFFFFu);
    // The caret starts at x 2, right after the gutter; two pixels further on it must be white
    // again.
    EXPECT_EQ(focused->getPixel(4, 10), 0xFFFFFFu);
    stage().setFocus(nullptr);
    EXPECT_EQ(inkPixels(*renderField(*f)), 0);
}

TEST_F(TextTest, AlphaFadesTheWholeField) {
    auto f = addField(0, 0, 200, 40);
    f->setBackground(true);
    f->setBackgroundColor(0x000000);
    f->setAlpha(0.5);
    auto image = Renderer().renderStage(stage());
    std::uint32_t grey = image->getPixel(10, 10);
    // Half of black over the white stage gives about 255 / 2, so the lowest colour byte must be
    // near 128.
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 2);
}

}  // namespace
}  // namespace platform::testing
