/*
 * Checks the arithmetic of rectangles, affine matrices and colour transforms against values worked
 * out by hand. Nearly every test is a table of inputs and expected results run through one loop.
 * Where trigonometry is involved the comparison allows a tiny error, while rectangle set
 * operations and packed colours must match exactly. Order of composition gets particular
 * attention, since a.then(b) means a first and b second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/ColorTransform.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/Rect.h"

namespace platform {
namespace {

constexpr double kPi = std::numbers::pi;

// Used for mapped points and rectangles, where sine and cosine leave tiny errors: a quarter turn
// doesn't give an exact zero.
void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(RectTest, IntersectionAndUnion) {
    // unite() is the bounding box of both, gaps included: -5..-3 and 3..4 across give x -5 and
    // width 9. Zero or negative sizes count as empty, and such a rectangle must not stretch the
    // union towards its position.
    struct Case {
        Rect a, b, intersection, unite;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}, {-5, -5, 15, 15}},
        // Touching edges share no area; disjoint ones neither.
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {}, {0, 0, 15, 10}},
        {{-5, 0, 2, 2}, {3, 4, 1, 1}, {}, {-5, 0, 9, 5}},
        // An empty rectangle counts as nothing, wherever it lies.
        {{0, 0, 10, 10}, {20, 20, 0, 5}, {}, {0, 0, 10, 10}},
        {{50, 50, -3, 4}, {2, 2, 3, 3}, {}, {2, 2, 3, 3}},
        {{1, 1, 0, 0}, {5, 5, 0, 3}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a.x << "," << c.a.y << " " << c.a.width << "x" << c.a.height);
        EXPECT_EQ(c.a.intersection(c.b), c.intersection);
        // Both operations are also run with the operands swapped, so each row covers the two
        // orders.
        EXPECT_EQ(c.b.intersection(c.a), c.intersection);
        EXPECT_EQ(c.a.unite(c.b), c.unite);
        EXPECT_EQ(c.b.unite(c.a), c.unite);
        EXPECT_EQ(c.a.intersects(c.b), !c.intersection.isEmpty());
    }
}

TEST(MatrixTest, MapsPoints) {
    // box() takes scale x, scale y, angle and translation, and applies them in that order. With 2,
    // 1, a quarter turn and 10, 0 the point 1, 0 goes to 2, 0, then 0, 2, then 10, 2. The two
    // "then" rows with scaling show why order matters: 1, 1 becomes (1 + 1) * 2 = 4 across when
    // moved first, but 1 * 2 + 1 = 3 when scaled first.
    struct Case {
        const char* name;
        Matrix m;
        Point in, out;
    } cases[] = {
        {"rotation turns x toward y", Matrix::rotation(kPi / 2), {1, 0}, {0, 1}},
        {"rotation by half a turn", Matrix::rotation(kPi), {2, 3}, {-2, -3}},
        {"box scales", Matrix::box(2, 3, 0, 5, 7), {1, 1}, {7, 10}},
        {"box scales, rotates, translates", Matrix::box(2, 1, kPi / 2, 10, 0), {1, 0}, {10, 2}},
        {"box scales before rotating", Matrix::box(1, 3, kPi / 2, 0, 0), {0, 1}, {-3, 0}},
        {"translate then scale", Matrix::translation(1, 2).then(Matrix::scaling(2, 3)), {1, 1}, {4, 9}},
        {"scale then translate", Matrix::scaling(2, 3).then(Matrix::translation(1, 2)), {1, 1}, {3, 5}},
        {"rotate then translate",
         Matrix::rotation(kPi / 2).then(Matrix::translation(5, 0)), {1, 0}, {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(c.m.apply(c.in), c.out);
    }
    // applyDelta() maps a distance rather than a position, so the translation has no part in it.
    EXPECT_EQ(Matrix::translation(3, 4).applyDelta({1, 1}), (Point{1, 1}));
}

TEST(MatrixTest, InverseUndoesTheTransform) {
    // Two of these have a negative determinant, for example 1 * 4 - 2 * 3 = -2, so mirroring
    // matrices must invert too.
    Matrix cases[] = {Matrix::box(2, -3, 0.7, 11, -5), Matrix::rotation(1), Matrix{1, 2, 3, 4, 5, 6},
                      Matrix::translation(-8, 9)};
    for (const Matrix& m : cases) {
        ASSERT_TRUE(m.invertible());
        Matrix inverse = m.inverted();
        expectNear(inverse.apply(m.apply(Point{3, -7})), {3, -7});
        expectNear(m.apply(inverse.apply(Point{-2, 5})), {-2, 5});
        Matrix product = m.then(inverse);
        EXPECT_NEAR(product.a, 1, 1e-12);
        EXPECT_NEAR(product.b, 0, 1e-12);
        EXPECT_NEAR(product.c, 0, 1e-12);
        EXPECT_NEAR(product.d, 1, 1e-12);
        EXPECT_NEAR(product.tx, 0, 1e-12);
        EXPECT_NEAR(product.ty, 0, 1e-12);
    }
    // The first two have determinant 0, the second through 1 * 4 - 2 * 2. The third has a sound
    // linear part but a NaN translation, which is enough to make it non-invertible. The inverse of
    // each falls back to the identity.
    Matrix singular[] = {Matrix::scaling(0, 1), Matrix{1, 2, 2, 4, 3, 3}, Matrix{1, 0, 0, 1, NAN, 0}};
    for (const Matrix& m : singular) {
        EXPECT_FALSE(m.invertible());
        EXPECT_TRUE(m.inverted().isIdentity());
    }
}

TEST(MatrixTest, BoundsOfTransformedRect) {
    // The result is the upright box around the four mapped corners, with a positive size even
    // after mirroring: y from 2 to 6 scaled by -1 gives -6 to -2, so y is -6 and height 4. At an
    // eighth of a turn a 2 x 2 square needs a box 2 * sqrt(2) wide.
    struct Case {
        Matrix m;
        Rect in, out;
    } cases[] = {
        {Matrix::identity(), {1, 2, 3, 4}, {1, 2, 3, 4}},
        {Matrix::scaling(2, -1), {1, 2, 3, 4}, {2, -6, 6, 4}},
        {Matrix::rotation(kPi / 2), {0, 0, 10, 20}, {-20, 0, 20, 10}},
        {Matrix::rotation(kPi / 4), {0, 0, 2, 2}, {-std::sqrt(2.0), 0, 2 * std::sqrt(2.0), 2 * std::sqrt(2.0)}},
        {Matrix::box(1, 1, 0, 5, -5), {0, 0, 1, 1}, {5, -5, 1, 1}},
    };
    for (const Case& c : cases) {
        expectNear(c.m.apply(c.in), c.out);
    }
}

TEST(ColorTransformTest, AppliesWithClampingAndRounding) {
    ColorTransform half;
    half.redMultiplier = half.greenMultiplier = half.blueMultiplier = 0.5;
    ColorTransform offsets;
    offsets.redOffset = 300;
    offsets.greenOffset = -300;
    offsets.blueOffset = 10.5;
    offsets.alphaOffset = -0.4;
    ColorTransform brighter;
    brighter.redMultiplier = brighter.greenMultiplier = brighter.blueMultiplier = 2;
    // Channels are rounded to nearest with halves going up, then kept within 0 to 255. 0x81 halved
    // is 64.5 and becomes 0x41; blue 0x40 + 10.5 = 74.5 becomes 0x4B; alpha 16 - 0.4 rounds back
    // to 16. Colour bytes survive even when alpha drops to 0.
    struct Case {
        const char* name;
        ColorTransform t;
        std::uint32_t in, out;
    } cases[] = {
        {"identity", {}, 0x80402010, 0x80402010},
        {"halves round up", half, 0xFF818080, 0xFF414040},
        {"offsets clamp both ways, round", offsets, 0x10203040, 0x10FF004B},
        {"multipliers clamp", brighter, 0x01FF8001, 0x01FFFF02},
        {"alpha multiplier", ColorTransform::alpha(0.5), 0xFF123456, 0x80123456},
        {"alpha multiplier below zero", ColorTransform::alpha(-1), 0xFF123456, 0x00123456},
        {"tint keeps alpha", ColorTransform::tint(0x336699), 0x80FFFFFF, 0x80336699},
        {"tint ignores the top byte", ColorTransform::tint(0xFF112233), 0xFF000000, 0xFF112233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.t.apply(c.in), c.out) << std::hex << c.t.apply(c.in);
    }
}

TEST(ColorTransformTest, ThenComposesInOrder) {
    ColorTransform first;
    first.redMultiplier = 0.5;
    first.redOffset = 10;
    first.alphaMultiplier = 0.5;
    ColorTransform second;
    second.redMultiplier = 2;
    second.redOffset = -20;
    second.alphaOffset = 64;
    // Multipliers multiply, and the first offset passes through the second multiplier: red is 0.5
    // * 2 = 1 with 10 * 2 - 20 = 0. In the reverse order red happens to come out the same, but the
    // alpha offset would be 64 * 0.5 = 32 instead of 64.
    ColorTransform both = first.then(second);
    EXPECT_DOUBLE_EQ(both.redMultiplier, 1);
    EXPECT_DOUBLE_EQ(both.redOffset, 0);
    EXPECT_DOUBLE_EQ(both.alphaMultiplier, 0.5);
    EXPECT_DOUBLE_EQ(both.alphaOffset, 64);
    // Applying the two in turn rounds and clamps in between, the combined transform does so once.
    // The red values are even and stay in range, so both ways agree. A red of 101 would not: 60.5
    // rounds to 61 and ends as 102, against 101 in one step.
    for (std::uint32_t argb : {0xC8640000u, 0x20C80000u, 0xFF1E0000u}) {
        EXPECT_EQ(both.apply(argb), second.apply(first.apply(argb))) << std::hex << argb;
    }
    // The other order differs: offsets are scaled only by what comes after them.
    EXPECT_NE(second.then(first), both);
}

TEST(ColorTransformTest, Classifies) {
    ColorTransform redOffset;
    redOffset.redOffset = 1;
    ColorTransform alphaOffset;
    alphaOffset.alphaOffset = 1;
    // onlyAlpha() accepts any alpha multiplier, even above 1, and the identity as well. An alpha
    // offset disqualifies a transform just as a colour change does.
    struct Case {
        ColorTransform t;
        bool identity, onlyAlpha;
    } cases[] = {
        {{}, true, true},
        {ColorTransform::alpha(0.3), false, true},
        {ColorTransform::alpha(2), false, true},
        {redOffset, false, false},
        {alphaOffset, false, false},
        {ColorTransform::tint(0), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.t.isIdentity(), c.identity);
        EXPECT_EQ(c.t.onlyAlpha(), c.onlyAlpha);
    }
}

}  // namespace
}  // namespace platform
