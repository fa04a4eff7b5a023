/*
 * Opens and closes game controllers as SDL reports them and passes their buttons and left stick to
 * pads_, which gets the caller's out for the key bytes. Controllers are kept by instance id, the
 * number later events carry, so one must have been added before its events can be matched to it.
 */
#include "host/sdl/gamepads.h"

namespace sdl {
namespace {

using common::PadButton;

// The buttons that are keys; -1 for the rest.
int pad_button(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return static_cast<int>(PadButton::Left);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return static_cast<int>(PadButton::Right);
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return static_cast<int>(PadButton::Up);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return static_cast<int>(PadButton::Down);
    case SDL_CONTROLLER_BUTTON_A:
        return static_cast<int>(PadButton::A);
    case SDL_CONTROLLER_BUTTON_B:
        return static_cast<int>(PadButton::B);
    case SDL_CONTROLLER_BUTTON_X:
        return static_cast<int>(PadButton::X);
    case SDL_CONTROLLER_BUTTON_Y:
        return static_cast<int>(PadButton::Y);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return static_cast<int>(PadButton::LB);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return static_cast<int>(PadButton::RB);
    default:
        return -1;
    }
}

} // namespace

// A failed start is only remembered in ready_, so that the destructor does not give back a
// subsystem it never got.
Gamepads::Gamepads() : ready_(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {}

Gamepads::~Gamepads() {
    // The controllers are closed while the subsystem they belong to is still up.
    for (auto &[id, controller] : open_) SDL_GameControllerClose(controller);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::handle(const SDL_Event &e, common::Pads::Bytes &out) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // In this event `which` is a device index, not an instance id as in the others, so the id
        // is asked of the opened controller.
        SDL_GameController *c = SDL_GameControllerOpen(e.cdevice.which);
        if (!c) return true;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (open_.count(id) || !pads_.plug(id)) { // a fifth pad is not played
            if (!open_.count(id)) SDL_GameControllerClose(c);
            return true;
        }
        open_[id] = c;
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        pads_.unplug(e.cdevice.which, out);
        // A controller that was refused has no entry here, so the lookup may find nothing.
        auto it = open_.find(e.cdevice.which);
        if (it != open_.end()) {
            SDL_GameControllerClose(it->second);
            open_.erase(it);
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int b = pad_button(e.cbutton.button);
        // A button without a key is still a controller event: it adds nothing to out, and handle
        // returns true.
        if (b >= 0)
            pads_.button(e.cbutton.which, static_cast<PadButton>(b),
                         e.type == SDL_CONTROLLERBUTTONDOWN, out);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
        // Other axes, such as the right stick and the triggers, are ignored. The flag passed is
        // true for the vertical axis.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            pads_.stick(e.caxis.which, e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY, e.caxis.value,
                        out);
        return true;
    default:
        return false;
    }
}

} // namespace sdl
