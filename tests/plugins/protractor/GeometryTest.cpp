#include <gtest/gtest.h>

#include "plugins/protractor/AngleReading.h"
#include "plugins/protractor/ArcPath.h"
#include "plugins/protractor/LabelPlacement.h"

namespace plugins::protractor {
namespace {

using platform::Point;

// The value follows the arms' directions in degrees (θ1 of the first arm, θ2 of the
// second), whatever their length.
// Rounded so that the axes come out exact (sin 180° is 0, not 1.2e-16).
Point towards(double degrees) {
    const double r = degrees * M_PI / 180;
    const auto exact = [](double v) { return std::round(v * 1e12) / 1e12; };
    return {100 + 50 * exact(std::cos(r)), 100 + 50 * exact(std::sin(r))};
}

TEST(AngleReadingTest, FollowsTheClockwiseRule) {
    const struct {
        double theta1, theta2, value;
    } cases[] = {
        {0, 45, 45},
        {0, -45, 315},   // below the first arm and anticlockwise: the long way round
        {45, -45, 270},  // first arm below the axis, second above
        {30, 10, -20},   // a second arm anticlockwise of the first reads negative
        {180, -90, 450},
        {-90, -135, 315},
        {-135, -90, 45},
        {120, 170, 50},
    };
    for (const auto& c : cases) {
        const AngleReading reading = AngleReading::measure({100, 100}, towards(c.theta1), towards(c.theta2));
        EXPECT_NEAR(reading.theta1, c.theta1, 1e-9);
        EXPECT_NEAR(reading.value, c.value, 1e-9) << c.theta1 << " → " << c.theta2;
    }
}

TEST(ArcPathTest, HasOneChordPerDegreeStartedAndEndedAtTheCentre) {
    const struct {
        double sweep;
        std::size_t chords;
    } cases[] = {{45, 45}, {108.43, 109}, {0.2, 1}, {0, 0}, {-18.43, 0}, {450, 450}};
    for (const auto& c : cases) {
        const ArcPath arc({100, 100}, 10, 30, c.sweep);
        EXPECT_EQ(arc.chordCount(), c.chords) << c.sweep;
        EXPECT_EQ(arc.points().front(), (Point{100, 100}));
        EXPECT_EQ(arc.points().back(), (Point{100, 100}));
    }
}

TEST(ArcPathTest, WalksClockwiseOnTheCircle) {
    const ArcPath arc({100, 100}, 10, 0, 90);
    const auto& p = arc.points();
    EXPECT_EQ(p[1], (Point{110, 100}));
    EXPECT_NEAR(p[2].x, 100 + 10 * std::cos(M_PI / 180), 1e-9);
    EXPECT_NEAR(p[2].y, 100 + 10 * std::sin(M_PI / 180), 1e-9);
    EXPECT_NEAR(p[91].x, 100, 1e-9);  // a quarter turn on: straight down the screen
    EXPECT_NEAR(p[91].y, 110, 1e-9);
    for (std::size_t i = 1; i + 1 < p.size(); ++i) EXPECT_NEAR((p[i] - Point{100, 100}).length(), 10, 1e-9);
}

TEST(LabelPlacementTest, TakesTheFirstMatchingRow) {
    const struct {
        double theta1, theta2;
        bool placed;
        Point at;
    } cases[] = {
        {0, 45, true, {100 + 5 * (1 + M_SQRT1_2) + 7, 100 + 5 * M_SQRT1_2}},                      // row 1
        {0, 135, false, {}},                                                                       // row 2 needs θ1 > 0
        {30, 135, true, {100 + 5 * (std::cos(M_PI / 6) + M_SQRT1_2) - 15, 100 + 5 * (0.5 + M_SQRT1_2) + 5}},  // row 2
        {120, 150, true, {100 - 5 * (-0.5 + std::cos(M_PI / 6)) - 20, 100 + 5 * (std::sin(2 * M_PI / 3) + 0.5) + 5}},
        {-30, 30, true, {100 + 5 * 2 * std::cos(M_PI / 6) + 5, 100 + 5 * (0.5 + 0.5) - 15}},     // row 4
        {-30, -60, true, {100 + 5 * (std::cos(M_PI / 6) + 0.5) + 5, 100 - 5 * (-0.5 - std::sin(M_PI / 3)) - 25}},
        {-120, -150, true, {100 + 5 * (-0.5 - std::cos(M_PI / 6)) - 20, 100 + 5 * (-std::sin(M_PI / 3) - 0.5) - 20}},
        {-120, -60, true, {90, 65}},                                                               // row 7
        {135, -135, true, {100 - 5 * (-2 * M_SQRT1_2) - 40, 100 - 5 * 0}},                       // row 8
        {0, -45, false, {}},
        {90, 45, false, {}},
    };
    for (const auto& c : cases) {
        const AngleReading reading = AngleReading::measure({100, 100}, towards(c.theta1), towards(c.theta2));
        const auto place = placeLabel({100, 100}, reading);
        ASSERT_EQ(place.has_value(), c.placed) << c.theta1 << ", " << c.theta2;
        if (!place) continue;
        EXPECT_NEAR(place->x, c.at.x, 1e-9) << c.theta1 << ", " << c.theta2;
        EXPECT_NEAR(place->y, c.at.y, 1e-9) << c.theta1 << ", " << c.theta2;
    }
}

}  // namespace
}  // namespace plugins::protractor
