// The window's game controllers, plugged in before or during a run, as
// the pad keys of pads.h.
#pragma once

#include <SDL2/SDL.h>

#include <map>

#include "host/common/pads.h"

namespace sdl {

class Gamepads {
  public:
    Gamepads();  // opens SDL's game-controller support; without it no pads
    ~Gamepads(); // closes the controllers
    Gamepads(const Gamepads &) = delete;
    Gamepads &operator=(const Gamepads &) = delete;

    // A controller event into pad key bytes; false for any other event.
    bool handle(const SDL_Event &e, common::Pads::Bytes &out);

  private:
    bool ready_ = false;
    std::map<SDL_JoystickID, SDL_GameController *> open_;
    common::Pads pads_;
};

} // namespace sdl
