#pragma once

namespace plugins::piano {

// Where the piano's parts go for the number of octaves the panel shows.
struct PianoSizing {
    double width;         // of the plug-in and its background
    double closeButtonX;
    double panelX;
    // x of the strip in the panel; nothing: left where it is.
    bool movesStrip;
    double stripX;

    static constexpr double kHeight = 440;
    static PianoSizing forOctaves(double octaves);
};

}  // namespace plugins::piano
