#pragma once

#include "platform/gfx/Point.h"

namespace plugins::protractor {

// The angle the protractor shows for a vertex and the ends of its two arms, in screen
// coordinates (y grows downwards).
struct AngleReading {
    double angle1 = 0;  // direction of the first arm, radians
    double angle2 = 0;  // direction of the second arm, radians
    double theta1 = 0;  // angle1 in degrees, in (-180, 180]
    double theta2 = 0;  // angle2 in degrees, in (-180, 180]
    // Clockwise on the screen from the first arm to the second, in degrees. The rule the
    // label has always followed lets it go below 0 and beyond 360.
    double value = 0;

    static AngleReading measure(platform::Point vertex, platform::Point firstEnd, platform::Point secondEnd);
};

}  // namespace plugins::protractor
