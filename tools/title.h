// The title picture: the logo across the top, a night scene with a
// jack-o'-lantern on the right, black where the menu is drawn.
#pragma once

#include "art.h"

namespace title {

constexpr int width = 800;
constexpr int height = 600;

// Where the menu paints its eyes over the lantern's.
constexpr int eye_x[2] = {641, 680};
constexpr int eye_y[2] = {487, 480};
constexpr int eye_radius = 13;

// The menu's area, kept black: x 0..menu_right below the logo band.
constexpr int band_height = 150;
constexpr int menu_right = 520;

art::Canvas draw();

} // namespace title
