/*
 * Forwards one call to Bitmap and then Graphics, sparing callers both.
 */
#include "platform/display/PixelChanges.h"

#include "platform/display/Bitmap.h"
#include "platform/display/Graphics.h"

namespace platform {

void noticePixelChanges() {
    Bitmap::noticePixelChanges();
    Graphics::noticePixelChanges();
}

}  // namespace platform
