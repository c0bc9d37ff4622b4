#include "plugins/protractor/ArcPath.h"

#include <cmath>
#include <numbers>

namespace plugins::protractor {

ArcPath::ArcPath(platform::Point centre, double radius, double startDegrees, double sweepDegrees) {
    const double start = startDegrees * std::numbers::pi / 180;
    double sx = startDegrees == 0 ? radius : radius * std::cos(start);
    double sy = startDegrees == 0 ? 0 : radius * std::sin(start);
    points_.push_back(centre);
    points_.push_back({centre.x + sx, centre.y + sy});
    // The sweep in radians divided by the sweep: one degree, except that a sweep of 0
    // gives no step at all (and the loop below no chord).
    const double step = sweepDegrees * std::numbers::pi / 180 / sweepDegrees;
    const double cosStep = std::cos(step);
    const double sinStep = std::sin(step);
    for (double i = 0; i < sweepDegrees; ++i) {
        const double rx = cosStep * sx - sinStep * sy;
        const double ry = cosStep * sy + sinStep * sx;
        sx = rx;
        sy = ry;
        points_.push_back({centre.x + sx, centre.y + sy});
    }
    points_.push_back(centre);
}

}  // namespace plugins::protractor
