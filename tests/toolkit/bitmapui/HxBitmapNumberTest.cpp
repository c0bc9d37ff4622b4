// The bitmap number: cutting the strip, buffer sizes, zero padding, alignment, values
// that wait for the strip, and the counting animation on the manual clock.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxBitmapNumber.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui::testing {
namespace {

// Red carries the digit in steps of 20 from 10, so 7 gives 150 and 9 gives 190, which still fits
// one byte. The opaque alpha keeps even digit 0 different from a blank pixel, which is 0.
std::uint32_t digitColour(int d) { return 0xFF000000u | std::uint32_t(10 + d * 20) << 16 | 0x40; }

// Ten 20 x 30 cells, each of its digit's colour.
std::shared_ptr<platform::PixelBuffer> digitStrip() {
    // Starts fully transparent, so a pixel the loop below does not fill reads as 0.
    auto strip = std::make_shared<platform::PixelBuffer>(200, 30, true, 0);
    for (int d = 0; d < 10; ++d) strip->fillRect({d * 20.0, 0, 20, 30}, digitColour(d));
    return strip;
}

class HxBitmapNumberTest : public SkinTest {
protected:
    // Auto-grow is set before the strip and before any value, so the first value a test sets
    // already counts when counting is asked for.
    std::shared_ptr<HxBitmapNumber> number(bool counting = false) {
        auto n = std::make_shared<HxBitmapNumber>();
        n->setAutoGrow(counting);
        n->setBitmapData(digitStrip());
        return n;
    }
    // The digit drawn in each cell of the number buffer; -1 for a blank cell.
    static std::vector<int> digitsShown(const HxBitmapNumber& n) {
        std::vector<int> digits;
        const auto& buffer = n.shower()->bitmapData();
        // Samples the middle of cells 20 pixels wide, so it fits buffers without a digit gap; with
        // padding the samples would drift off the cells. No buffer gives an empty list.
        for (int x = 10; buffer && x < buffer->width(); x += 20) {
            const std::uint32_t p = buffer->getPixel32(x, 15);
            // The inverse of digitColour: a red of 90 gives (90 - 10) / 20 = 4.
            digits.push_back(p == 0 ? -1 : int(((p >> 16) & 0xFF) - 10) / 20);
        }
        return digits;
    }
    // Ticks until the count stops; the number drawn at each tick that drew one.
    std::vector<std::string> countRenders(HxBitmapNumber& n, std::vector<std::int64_t>& times) {
        std::vector<std::string> renders;
        for (int i = 0; i < 200 && n.counting(); ++i) {
            // The version is compared across a single tick, so a tick that leaves the pixels alone
            // adds no entry.
            const auto before = n.shower()->bitmapData()->version();
            tick();
            if (n.shower()->bitmapData()->version() != before) {
                renders.push_back(n.rendered());
                times.push_back(now());
            }
        }
        return renders;
    }
};

TEST_F(HxBitmapNumberTest, DigitsAreCutFromTheStripAndSizedByTheValue) {
    const auto n = number();
    n->setTextValue("42");
    // Two digits of 20 pixels each; the height is that of the strip.
    EXPECT_EQ(n->shower()->bitmapData()->width(), 40);
    EXPECT_EQ(n->shower()->bitmapData()->height(), 30);
    EXPECT_EQ(n->width(), 40);
    EXPECT_EQ(n->height(), 30);
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{4, 2}));
    // The new alignment is read after a tick. Right alignment moves the view left by its whole
    // width of 40, centring by half of it.
    n->setAlign(HxBitmapNumber::RIGHT);
    tick();
    EXPECT_EQ(n->shower()->x(), -40);
    n->setAlign(HxBitmapNumber::CENTER);
    tick();
    EXPECT_EQ(n->shower()->x(), -20);
    // A value of the same length reuses the buffer.
    const auto buffer = n->shower()->bitmapData();
    n->setTextValue("17");
    // Compares the pointers, not the pixels: the digits must be redrawn into the same buffer
    // object.
    EXPECT_EQ(n->shower()->bitmapData(), buffer);
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{1, 7}));
}

TEST_F(HxBitmapNumberTest, FixedLengthPadsWithZeros) {
    const auto n = number();
    n->setKeepLength(4);
    n->setAlign(HxBitmapNumber::RIGHT);
    n->setTextValue("42");
    // The width comes from the fixed length, 4 x 20, and not from the two digits of the value.
    EXPECT_EQ(n->shower()->bitmapData()->width(), 80);
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{0, 0, 4, 2}));
    tick();
    EXPECT_EQ(n->shower()->x(), -80);
    // Setting the length again empties the view until another value comes.
    n->setKeepLength(4);
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{-1, -1, -1, -1}));
    // Repeating the value already held draws nothing, even though the view was emptied; the
    // different value below does draw.
    n->setTextValue("42");
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{-1, -1, -1, -1}));
    n->setTextValue("7");
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{0, 0, 0, 7}));
}

TEST_F(HxBitmapNumberTest, OtherCharactersLeaveABlankAndADigitGapSpacesTheCells) {
    const auto n = number();
    n->setTextValue("4a-2");
    // A character that is not a digit still takes a full cell, so the 2 stays in the fourth place.
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{4, -1, -1, 2}));
    n->setPadding(5);
    n->setTextValue("123");
    // The gap follows the last cell too: 3 x (20 + 5) = 75. The second cell therefore starts at x
    // = 25, which puts 22 in the gap and 27 inside the 2.
    EXPECT_EQ(n->shower()->bitmapData()->width(), 75);
    EXPECT_EQ(n->shower()->bitmapData()->getPixel32(22, 15), 0u);  // the gap
    EXPECT_EQ(n->shower()->bitmapData()->getPixel32(27, 15), digitColour(2));
    // A strip narrower than ten pixels has no cells and draws nothing.
    n->setBitmapData(std::make_shared<platform::PixelBuffer>(9, 9, true, 0xFFFFFFFF));
    n->setTextValue("99");
    // The narrow strip is opaque white, so any pixel copied from it would be seen here.
    EXPECT_EQ(n->shower()->bitmapData()->getPixel32(2, 2), 0u);
}

TEST_F(HxBitmapNumberTest, ValueSetBeforeTheStripIsShownWhenTheFileArrives) {
    writePng("ui/digits.png", *digitStrip());
    const auto document = platform::XmlDocument::parse("<HxBitmapNumber src='ui/digits.png' value='305' align='2'/>");
    const auto n = std::dynamic_pointer_cast<HxBitmapNumber>(LayoutReader::getCompoentByXML(document.root(), nullptr));
    ASSERT_TRUE(n);
    // The value from the element is held back, not lost: the text reads empty until the strip is
    // there.
    EXPECT_EQ(n->textValue(), "");
    EXPECT_EQ(n->trueWidth(), 0);
    waitFor([&] { return n->bitmapData() != nullptr; });
    EXPECT_EQ(n->textValue(), "305");
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{3, 0, 5}));
    tick();
    // The element's align='2' is right alignment, so three cells shift the view by 60.
    EXPECT_EQ(n->shower()->x(), -60);
}

TEST_F(HxBitmapNumberTest, MissingStripLeavesTheNumberEmpty) {
    const auto document = platform::XmlDocument::parse("<HxBitmapNumber src='ui/none.png' value='5'/>");
    const auto n = std::dynamic_pointer_cast<HxBitmapNumber>(LayoutReader::getCompoentByXML(document.root(), nullptr));
    waitFor([] { return net::StepLoader::isLoading(); });  // nothing in flight
    // Leaves room for any late reaction to the failed load before checking that the value is still
    // not shown.
    for (int i = 0; i < 50; ++i) tick();
    EXPECT_EQ(n->textValue(), "");
    // The waiting value survives the failure and appears with the next strip, even one set in
    // code.
    n->setBitmapData(digitStrip());
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{5}));
}

// A start value, a target, and the texts expected to be drawn on the way, in order.
struct CountCase {
    std::string from, to;
    std::vector<std::string> renders;
};

class CountTest : public HxBitmapNumberTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountTest, CountsInFifthsAtMostEvery30MsAndStops) {
    const CountCase& c = GetParam();
    const auto n = number(true);
    n->setTextValue(c.from);
    std::vector<std::int64_t> times;
    // Lets the count to the start value finish, so the renders collected below belong to the
    // second count alone.
    countRenders(*n, times);
    n->setTextValue(c.to);
    times.clear();
    const auto renders = countRenders(*n, times);
    EXPECT_EQ(renders, c.renders);
    // Tells a count that ended by itself from one cut off by the tick limit in countRenders.
    EXPECT_FALSE(n->counting());
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 30);
    // Once stopped, further ticks draw nothing.
    const auto version = n->shower()->bitmapData()->version();
    tick(5);
    EXPECT_EQ(n->shower()->bitmapData()->version(), version);
}

// The lists fit steps of a fifth of the remaining distance with the fraction dropped: from 0 to 10
// the values 2, 3.6 and 4.88 show as 2, 3 and 4. The last step lands on the target, so 8 is
// followed by 10 and no 9 appears. Counting to "00" ends on the plain number "0".
INSTANTIATE_TEST_SUITE_P(Directions, CountTest,
                         ::testing::Values(CountCase{"0", "10", {"2", "3", "4", "5", "6", "7", "8", "10"}},
                                           CountCase{"10", "00", {"8", "6", "5", "4", "3", "2", "1", "0"}}));

TEST_F(HxBitmapNumberTest, CountingDownShowsEveryDigitOnTheWay) {
    const auto n = number(true);
    n->setTextValue("100");
    std::vector<std::int64_t> times;
    countRenders(*n, times);
    n->setAlign(HxBitmapNumber::RIGHT);
    n->setTextValue("0");
    bool sawTwoDigits = false;
    for (int i = 0; i < 200 && n->counting(); ++i) {
        tick();
        const std::string shown = n->rendered();
        std::vector<int> digits;
        for (const char c : shown) digits.push_back(c - '0');
        // While counting down, the buffer may have more cells than the number has digits. The
        // digits stand at the left, so the expected list is filled up with blanks on the right.
        digits.resize(digitsShown(*n).size(), -1);  // blank cells after the number
        EXPECT_EQ(digitsShown(*n), digits) << shown;
        // Makes sure the loop really passed through a number shorter than the starting 100.
        sawTwoDigits = sawTwoDigits || shown.size() == 2;
    }
    EXPECT_TRUE(sawTwoDigits);
    // At the end the buffer fits the value, as if it had been set.
    EXPECT_EQ(digitsShown(*n), (std::vector<int>{0}));
    tick();
    // One remaining cell, right-aligned, shifts the view by 20 and not by the 60 of the starting
    // value.
    EXPECT_EQ(n->shower()->x(), -20);
}

// The export is compared as exact text, so attribute order, the double spaces, the empty
// attributes and the final newline all count.
TEST_F(HxBitmapNumberTest, ExportsReadBack) {
    const std::string xml = "<HxBitmapNumber  name='score' relx='' rely='' x='5' y='6' moveAction='0'  "
                            "src='ui/it&apos;s&lt;&amp;.png' align='1' value=''/>\n";
    const auto n = LayoutReader::getCompoentByXML(platform::XmlDocument::parse(xml).root(), nullptr);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->parseToXML(), xml);
    // A second pass through the parser shows that the escaped quote, angle bracket and ampersand
    // are neither lost nor escaped twice.
    const auto again = LayoutReader::getCompoentByXML(platform::XmlDocument::parse(n->parseToXML()).root(), nullptr);
    EXPECT_EQ(again->parseToXML(), xml);
}

}  // namespace
}  // namespace halvern::bitmapui::testing
