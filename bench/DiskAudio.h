#pragma once

#include <cstdlib>

// Real mixing without speakers: SDL's "disk" driver writes the mixed buffers to /dev/null
// and keeps real time. A driver the caller chose (SDL_AUDIODRIVER) is kept.
inline void mixIntoTheDiskDriver() {
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
}
