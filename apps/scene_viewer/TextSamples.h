#pragma once

namespace platform {
class Stage;
}

namespace scene_viewer {

// Text on the scene: the title next to the emblem and the samples of the card named
// "textPanel" (stage.getChildByName("textPanel"), 388 × 316, its content from y 56 below the accent).
void addTextSamples(platform::Stage& stage);

}  // namespace scene_viewer
