/*
 * Finds the spot for the angle's label by looking up both arm directions in a fixed table.
 * placeLabel takes the sines and cosines once, walks kRows from the top and lets the first row
 * whose ranges hold both arms compute the point from the vertex. Nothing is kept between calls.
 */
#include "plugins/protractor/LabelPlacement.h"

#include <cmath>

#include "plugins/protractor/AngleReading.h"

namespace plugins::protractor {
namespace {

// Sines and cosines of the two arm directions; each 5(…) term below is half the sum of
// two projections of the arc's radius of 10.
struct Directions {
    double c1, s1, c2, s2;
};

// The bounds are compared with theta1 and theta2, in degrees, while angle1 and angle2 feed
// std::cos and std::sin and so are in radians.
struct Row {
    double theta1Above, theta1Below;
    double theta2Above, theta2Below;
    platform::Point (*place)(platform::Point at, const Directions& d);
};

// Order matters where the widened bounds overlap: theta1 = 90.05 with theta2 = 120 fits the second
// and third rows, and the second wins.
const Row kRows[] = {
    {-0.1, 90, 0, 90, [](platform::Point p, const Directions& d) {
         // With cosines 1 and 0.6 and sines 0 and 0.8, a vertex at (100, 100) gives (115, 104).
         return platform::Point{p.x + 5 * (d.c1 + d.c2) + 7, p.y + 5 * (d.s1 + d.s2)};
     }},
    {0, 90.1, 90, 180, [](platform::Point p, const Directions& d) {
         return platform::Point{p.x + 5 * (d.c1 - d.c2) - 15, p.y + 5 * (d.s1 + d.s2) + 5};
     }},
    {90, 180, 90, 180, [](platform::Point p, const Directions& d) {
         return platform::Point{p.x - 5 * (d.c1 - d.c2) - 20, p.y + 5 * (d.s1 + d.s2) + 5};
     }},
    {-90.1, 0, 0, 90, [](platform::Point p, const Directions& d) {
         return platform::Point{p.x + 5 * (d.c1 + d.c2) + 5, p.y + 5 * (d.s2 - d.s1) - 15};
     }},
    {-90.1, 0, -90, 0, [](platform::Point p, const Directions& d) {
         return platform::Point{p.x + 5 * (d.c1 + d.c2) + 5, p.y - 5 * (d.s1 + d.s2) - 25};
     }},
    {-180, -90, -180, -90, [](platform::Point p, const Directions& d) {
         return platform::Point{p.x + 5 * (d.c1 + d.c2) - 20, p.y + 5 * (d.s1 + d.s2) - 20};
     }},
    {-180, -90, -90, 0, [](platform::Point p, const Directions& d) {
         return platform::Point{p.x + 5 * (d.c1 + d.c2) - 10, p.y + 5 * (d.s1 - d.s2) - 35};
     }},
    {90, 180, -180, -90, [](platform::Point p, const Directions& d) {
         return platform::Point{p.x - 5 * (d.c1 + d.c2) - 40, p.y - 5 * (d.s1 + d.s2)};
     }},
};

// Both ends are excluded, so theta1 = 0 reaches the first row only because its lower bound is
// -0.1.
bool strictlyBetween(double value, double above, double below) { return above < value && value < below; }

}  // namespace

std::optional<platform::Point> placeLabel(platform::Point vertex, const AngleReading& reading) {
    const Directions directions{std::cos(reading.angle1), std::sin(reading.angle1), std::cos(reading.angle2),
                                std::sin(reading.angle2)};
    for (const Row& row : kRows) {
        if (strictlyBetween(reading.theta1, row.theta1Above, row.theta1Below) &&
            strictlyBetween(reading.theta2, row.theta2Above, row.theta2Below))
            return row.place(vertex, directions);
    }
    return std::nullopt;
}

}  // namespace plugins::protractor
