/*
 * Checks that UVData fills the same fields from XML attributes as from a JSON record, and what
 * missing entries turn into.
 */
#include "toolkit/utils/UVData.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/io/Json.h"
#include "platform/io/XmlDocument.h"

namespace halvern::utils {
namespace {

TEST(UVDataTest, ReadsAnElementAndARecordAlike) {
    auto document = platform::XmlDocument::parse("<uv offX='-3' offY='4' width='10' height='12' u='0.5' x='7'/>");
    UVData fromXml;
    fromXml.format(document.root());
    UVData fromJson;
    fromJson.formatJson(platform::Json::parse(R"({"offX": -3, "offY": 4, "width": 10, "height": 12, "u": 0.5, "x": 7})"));
    for (const UVData* uv : {&fromXml, &fromJson}) {
        EXPECT_EQ(uv->offX, -3);
        EXPECT_EQ(uv->offY, 4);
        EXPECT_EQ(uv->width, 10u);
        EXPECT_EQ(uv->height, 12u);
        EXPECT_DOUBLE_EQ(uv->u, 0.5);
        EXPECT_DOUBLE_EQ(uv->x, 7);
        // NaN is unequal even to itself, so the missing number fields need isnan() instead of a
        // comparison.
        EXPECT_TRUE(std::isnan(uv->v) && std::isnan(uv->w) && std::isnan(uv->h) && std::isnan(uv->y));
    }
}

TEST(UVDataTest, MissingIntegersReadAsZero) {
    UVData uv;
    // The earlier 5 proves that a missing integer is overwritten with 0 and does not keep its old
    // value.
    uv.offX = 5;
    uv.formatJson(platform::Json::parse("{}"));
    EXPECT_EQ(uv.offX, 0);
    EXPECT_EQ(uv.width, 0u);
}

}  // namespace
}  // namespace halvern::utils
