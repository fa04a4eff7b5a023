// The window before a network game starts: the title picture, a box with
// a heading and lines (who has joined), and what the keys do.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/sdl/window.h"

namespace sdl {

// The box's text rows in code page 437: the heading, the lines (the last
// of at most 8 saying how many more there are), a blank row and the keys,
// each cut to 88 characters. The text is UTF-8; a character the ROM font
// lacks shows as '?'.
std::vector<std::string> waiting_rows(const std::string &heading,
                                      const std::vector<std::string> &lines,
                                      const std::string &keys_line);

class WaitingScreen {
  public:
    // Opens the window (of --scale and --fullscreen, placed as the game's)
    // titled "Tumblox — <title>". `title_picture` is a PCX file's bytes;
    // without a good picture the background is plain. Throws
    // no_window() (window.h) when no window can be opened.
    WaitingScreen(int scale, bool fullscreen, const std::string &title,
                  std::vector<uint8_t> title_picture, std::string keys_line);
    ~WaitingScreen();
    WaitingScreen(const WaitingScreen &) = delete;
    WaitingScreen &operator=(const WaitingScreen &) = delete;

    enum class Answer { Wait, Start, Cancel };
    // Shows the box (drawing only when it or the window changed) and takes
    // the window's events for up to `ms` milliseconds: Enter starts when
    // `can_start`; Esc, closing the window or a stop signal cancel.
    Answer show(const std::string &heading, const std::vector<std::string> &lines, bool can_start,
                int ms);

    SDL_Window *window() const { return window_; }

  private:
    void compose();
    void draw();
    Answer handle(const SDL_Event &e, bool can_start);

    VideoSystem video_; // first in, last out
    SDL_Window *window_ = nullptr;
    std::string keys_line_;
    std::vector<uint32_t> title_; // 800 x 600 XRGB: the picture or plain
    bool pictured_ = false;
    std::vector<uint32_t> screen_; // the title with the box over it
    SDL_Surface *screen_surface_ = nullptr;
    std::vector<std::string> rows_; // in the box on screen_
    bool stale_ = true;             // the window wants drawing
};

} // namespace sdl
