// The window host: the virtual PC's screen in a window, its keyboard fed
// from the window's key events, its audio out played on the sound device.
#pragma once

#include <SDL2/SDL.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/key_pump.h"
#include "host/common/link.h"
#include "host/common/tape.h"
#include "host/sdl/audio.h"
#include "host/sdl/gamepads.h"
#include "host/sdl/scale.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace sdl {

struct WindowOptions {
    bool fullscreen = false;
    int scale = 1; // window size in multiples of 800 x 600
    pc::KeyRepeat keyboard = pc::KeyRepeat::Game;
    // Keys to play back at their times; the user's keys are then ignored
    // but Esc, which ends the run, as does the replay's end when it has
    // one. Without them the user's keys are typed and kept on a tape.
    const common::Script *replay = nullptr;
    std::optional<double> replay_end_seconds = std::nullopt;
    std::string title = "Tumblox";
    // A network game: the user's keys go to it, and it stands in front of
    // the window while the program runs.
    common::Link *link = nullptr;
};

// SDL's video for as long as it lives. Starting it may fork a helper (the
// session bus's launcher, where no bus runs), and after a fork the first
// write to each page written before it faults: started before the virtual
// PC powers on and clears its memory, that cost is paid then and not while
// the game plays. The Host holds one too and reports a failed start.
class VideoSystem {
  public:
    VideoSystem() : up_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoSystem() {
        if (up_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSystem(const VideoSystem &) = delete;
    VideoSystem &operator=(const VideoSystem &) = delete;
    bool up() const { return up_; }

  private:
    bool up_;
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

    // Converts the rows at once; puts them on the window at most once per
    // display refresh (the first change after a quiet spell at once).
    void present(int y1, int y2) override;
    // Window events and keys. Closing the window (or Ctrl+C, SIGTERM,
    // SIGHUP: stop_signal.h) ends the run: throws pc::Exit with code 0,
    // once; later calls do nothing.
    void poll_input() override;
    bool closed() const { return closed_; }
    // The program waits (a millisecond or so at a time): the input that
    // came meanwhile is fed first, a picture held back shown at its time.
    void sleep_until(Clock::time_point when) override;
    void audio_out(const int16_t *samples, std::size_t count) override;

    SDL_Window *window() const { return window_; }
    const Audio &audio() const { return *audio_; }
    // The user's keys so far; null when playing back.
    const common::KeyTape *tape() const { return tape_ ? &*tape_ : nullptr; }

  private:
    [[noreturn]] void close();
    void handle(const SDL_Event &e);
    void key(SDL_Scancode code, bool down);
    void type(const uint8_t *bytes, std::size_t count);
    void release_all();
    void show(int top, int bottom, bool whole);
    void show_if_due();
    void place(const SDL_Surface *win);
    void replace_picture();
    void toggle_fullscreen();

    bool closed_ = false;
    VideoSystem video_; // first in, last out
    SDL_Window *window_ = nullptr;
    // The screen in XRGB at its own size, in memory held for the largest
    // one, so a change of screen allocates nothing while the game runs.
    std::vector<uint32_t> picture_memory_;
    SDL_Surface *picture_ = nullptr;
    std::unique_ptr<Audio> audio_; // opened once the window is there
    std::bitset<SDL_NUM_SCANCODES> held_;
    bool swallow_enter_ = false; // the Enter of Alt+Enter, until released
    struct Rows {
        bool any = false;
        int top = 0, bottom = 0; // picture rows
        bool whole = false;
    };
    Area area_{};                       // of the window the picture goes into
    int placed_w_ = -1, placed_h_ = -1; // the window surface's size for area_
    Rows pending_;                      // converted, not yet on the window
    Clock::duration refresh_;           // of the display
    Clock::time_point next_show_{};     // no show before this
    Gamepads pads_;
    std::optional<common::KeyPump> feeder_;
    pc::EventId replay_end_; // the replay's time limit
    std::optional<common::KeyTape> tape_;
    common::Link *link_;
};

} // namespace sdl
