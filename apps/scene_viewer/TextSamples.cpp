#include "TextSamples.h"

#include "platform/display/Stage.h"

namespace scene_viewer {

// Text fields are arriving in platform/display; until then the card stays empty.
void addTextSamples(platform::Stage& stage) {}

}  // namespace scene_viewer
