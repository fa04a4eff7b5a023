// The size a window really has on the screen.
#pragma once

#include <SDL2/SDL.h>

namespace sdl {

// Without a window manager an X11 window keeps its size when it is switched
// to or from full screen, while SDL takes the size it asked for as the
// window's; the X server is asked instead. Elsewhere, SDL's own size.
void real_window_size(SDL_Window *window, int *w, int *h);

} // namespace sdl
