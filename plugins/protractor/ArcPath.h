#pragma once

#include <cstddef>
#include <vector>

#include "platform/gfx/Point.h"

namespace plugins::protractor {

// The arc that marks the protractor's angle, drawn as lines only: from the centre out to
// the start of the arc, one chord per degree of the sweep (the last one may cover less
// ground than a degree's worth of rounding), and back to the centre.
class ArcPath {
public:
    // Angles in degrees, clockwise on the screen; a sweep of 0 or less has no chord.
    ArcPath(platform::Point centre, double radius, double startDegrees, double sweepDegrees);

    // The polyline: centre, start of the arc, the end of every chord, centre again.
    const std::vector<platform::Point>& points() const { return points_; }
    std::size_t chordCount() const { return points_.size() - 3; }

private:
    std::vector<platform::Point> points_;
};

}  // namespace plugins::protractor
