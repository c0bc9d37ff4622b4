/*
 * Turns three points into two arm directions and the clockwise angle between them.
 */
#include "plugins/protractor/AngleReading.h"

#include <cmath>
#include <numbers>

namespace plugins::protractor {
namespace {

double clockwiseValue(double theta1, double theta2) {
    // The sweep crosses the jump from 180 to -180 here: arms at 170 and -170 give 360 - 170 - 170
    // = 20.
    if (0 < theta1 && theta1 < 180 && -180 < theta2 && theta2 < 0) return 360 + theta2 - theta1;
    // Arms at -10 and -20 give 360 - 20 + 10 = 350, nearly a full turn.
    if (theta2 < theta1 && theta2 < 0) return 360 + theta2 + std::fabs(theta1);
    return theta2 - theta1;
}

}  // namespace

AngleReading AngleReading::measure(platform::Point vertex, platform::Point firstEnd, platform::Point secondEnd) {
    AngleReading reading;
    reading.angle1 = std::atan2(firstEnd.y - vertex.y, firstEnd.x - vertex.x);
    reading.angle2 = std::atan2(secondEnd.y - vertex.y, secondEnd.x - vertex.x);
    reading.theta1 = reading.angle1 * 180 / std::numbers::pi;
    reading.theta2 = reading.angle2 * 180 / std::numbers::pi;
    reading.value = clockwiseValue(reading.theta1, reading.theta2);
    return reading;
}

}  // namespace plugins::protractor
