// Nearest-neighbour scaling of the screen into a part of the window.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sdl {

struct Area {
    int x, y, w, h;
};

// The largest 4:3 area that fits a window of w x h, centred: the screen
// shows in it with its aspect kept, black bars beside or above it.
Area fit_4_3(int w, int h);

// A window of `scale` times 800 x 600 pixels, or of the largest whole
// scale below it that fits `usable` (1 when none does), centred in `usable`.
struct Placement {
    Area area;
    int scale;
};
Placement place_window(int scale, Area usable);

// Window rows first..last (absolute, within `to`) that show picture rows
// y1..y2 of a picture `height` rows high drawn into `to`; last < first
// when none does.
void window_rows(int y1, int y2, int height, Area to, int *first, int *last);

// Draws window rows first..last of the picture (width x height pixels,
// rows `pitch` apart) drawn into `to`; `out` is the window's pixel
// (0, 0), rows `out_pitch` apart.
void scale_rows(const uint32_t *picture, int width, int height, std::size_t pitch, Area to,
                int first, int last, uint32_t *out, std::size_t out_pitch);

} // namespace sdl
