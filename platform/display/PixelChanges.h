#pragma once

namespace platform {

// Pixel buffers are written behind the display tree's back: every bitmap and image fill
// whose pixels changed since the last call counts as changed (its screen area is damaged,
// cached images holding it are dropped). Called before damage is taken and before drawing.
void noticePixelChanges();

}  // namespace platform
