/*
 * Gives a window's size as SDL knows it, replaced on X11 by the X server's answer when there is
 * one.
 */
#include "host/sdl/window_size.h"

#include <SDL2/SDL_syswm.h>

namespace sdl {

void real_window_size(SDL_Window *window, int *w, int *h) {
    SDL_GetWindowSize(window, w, h);
#ifdef SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    // SDL checks this version, so it is filled in before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XWindowAttributes a;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) {
        *w = a.width;
        *h = a.height;
    }
#endif
}

} // namespace sdl
