#pragma once

#include <optional>

#include "platform/gfx/Point.h"

namespace plugins::protractor {

struct AngleReading;

// Where the protractor's label goes for an angle at a vertex: the first row of the
// placement table whose arm directions match (all bounds strict). nullopt when no row
// matches; the label then stays where it was.
std::optional<platform::Point> placeLabel(platform::Point vertex, const AngleReading& reading);

}  // namespace plugins::protractor
