#include "plugins/piano/PianoSizing.h"

namespace plugins::piano {

PianoSizing PianoSizing::forOctaves(double octaves) {
    if (octaves <= 2) return {894, 860, 5, false, 0};
    const double width = octaves * 441 + 12;
    const double panelX = width / 2 - 567.0 / 2 - 50;
    // The strip starts at 5 in the plug-in, wherever the panel sits.
    return {width, width - 35, panelX, true, 5 - panelX};
}

}  // namespace plugins::piano
