// The window host: the virtual PC's screen in a window, its keyboard fed
// from the window's key events, its audio out played on the sound device.
#pragma once

#include <SDL2/SDL.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/headless/feeder.h"
#include "host/headless/tape.h"
#include "host/sdl/audio_ring.h"
#include "host/sdl/gamepads.h"
#include "pc/host.h"

namespace sdl {

struct WindowOptions {
    bool fullscreen = false;
    int scale = 1; // window size in multiples of 800 x 600
    // Keys to play back at their times; the user's keys are then ignored
    // but Esc, which ends the run. Without them the user's keys are typed
    // and kept on a tape.
    const headless::Script *replay = nullptr;
};

class Host : public pc::Host {
  public:
    // Opens the window (and the sound device if there is one) and becomes
    // the virtual PC's host in real-time pacing. Throws std::runtime_error
    // when no window can be opened.
    explicit Host(const WindowOptions &options);
    ~Host() override;
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    void present(int y1, int y2) override;
    // Window events and keys. Closing the window ends the run: throws
    // pc::Exit with code 0, once; later calls do nothing.
    void poll_input() override;
    bool closed() const { return closed_; }
    void audio_out(const int16_t *samples, std::size_t count) override;

    SDL_Window *window() const { return window_; }
    // The user's keys so far; null when playing back.
    const headless::KeyTape *tape() const { return tape_ ? &*tape_ : nullptr; }

  private:
    void key(SDL_Scancode code, bool down);
    void type(const uint8_t *bytes, std::size_t count);
    void release_all();
    void show(int top, int bottom, bool whole);
    void toggle_fullscreen();
    static void play(void *self, uint8_t *stream, int bytes);

    bool closed_ = false;
    SDL_Window *window_ = nullptr;
    SDL_Surface *picture_ = nullptr; // the screen in XRGB at its own size
    SDL_AudioDeviceID audio_ = 0;
    AudioRing ring_;
    std::bitset<SDL_NUM_SCANCODES> held_;
    bool swallow_enter_ = false; // the Enter of Alt+Enter, until released
    Gamepads pads_;
    std::optional<headless::ScriptFeeder> feeder_;
    std::optional<headless::KeyTape> tape_;
};

} // namespace sdl
