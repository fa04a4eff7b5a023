/*
 * Connects the virtual PC to an SDL window, its sound and the user's input. present converts
 * changed rows into picture_ at once and merges them into pending_; show_if_due, called from
 * present, poll_input and sleep_until, puts them on the window when the display's next refresh is
 * due. Events go from poll_input through handle, and keys on through key, to type, which passes
 * their bytes to the link or the tape if there is one. A close sets closed_ and throws pc::Exit
 * through the running program.
 */
#include "host/sdl/window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "host/common/power_on.h"
#include "host/common/stop_signal.h"
#include "host/sdl/keymap.h"
#include "host/sdl/scale.h"
#include "host/sdl/window_size.h"
#include "pc/machine.h"
#include "pc/textmode.h"
#include "pc/vga.h"

namespace sdl {
namespace {

// present lays the surface of each screen over one block of this many pixels, so a larger video
// mode needs a larger number here.
constexpr int largest_screen = 1024 * 768; // the text screen is smaller
static_assert(pc::text_pixel_width * pc::text_pixel_height <= largest_screen);

// The window of the asked scale, or the largest that fits the first
// display's usable area, centred there.
Area window_place(int scale) {
    SDL_Rect r;
    // Without known bounds the asked size counts as usable, and the scale is not lowered.
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) r = {0, 0, 800 * scale, 600 * scale};
    const Placement p = place_window(scale, {r.x, r.y, r.w, r.h});
    if (p.scale < scale)
        std::fprintf(stderr,
                     "tumblox: --scale %d is larger than the screen; the window has scale %d\n",
                     scale, p.scale);
    return p.area;
}

} // namespace

Host::Host(const WindowOptions &options) : picture_memory_(largest_screen), link_(options.link) {
    if (!video_.up())
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    // On X11 the window's pixels go straight to the server; a GL texture
    // in between costs more than it saves for a screen this size.
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11")
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    const Area place = window_place(options.scale);
    window_ = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!window_ || !SDL_GetWindowSurface(window_)) {
        // Copied before the window is destroyed, since a later SDL call may replace the error
        // text.
        std::string error = std::string("cannot open a window: ") + SDL_GetError();
        if (window_) SDL_DestroyWindow(window_);
        throw std::runtime_error(error);
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    SDL_DisplayMode mode;
    int hz = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0
                 ? mode.refresh_rate
                 : 0;
    // A display that gives no rate counts as 60 Hz, which makes 16666 microseconds between
    // pictures.
    refresh_ = std::chrono::microseconds(1000000 / (hz > 0 ? hz : 60));

    audio_ = std::make_unique<Audio>();

    pc::set_key_repeat(options.keyboard);
    pc::set_pacing(pc::Pacing::Steady);
    // From here on the machine can call present and audio_out, so the window and audio_ have to be
    // there already.
    pc::set_host(this);
    // The user's keys are taped only when there is neither a replay nor a link; key and type go by
    // which of these exist.
    if (options.replay) {
        feeder_.emplace(pc::now());
        feeder_->add(options.replay->events);
    } else if (!link_) {
        tape_.emplace(pc::now());
    }
    if (options.replay && options.replay_end_seconds)
        replay_end_ =
            pc::schedule(common::stop_tick(*options.replay_end_seconds), [this] { close(); });
}

Host::~Host() {
    // The event holds `this`, so it is cancelled first, and the machine lets go of the host before
    // the surface and window go. picture_memory_, which picture_ borrows, outlives this body.
    pc::cancel(replay_end_);
    pc::set_host(nullptr);
    SDL_FreeSurface(picture_);
    SDL_DestroyWindow(window_);
}

// In text mode y1 and y2 are text rows, otherwise pixel rows; top and bottom are pixel rows in
// both.
void Host::present(int y1, int y2) {
    bool text = pc::vga_mode() == pc::VideoMode::Text;
    pc::Framebuffer fb = pc::vga_framebuffer();
    int width = text ? pc::text_pixel_width : fb.width;
    int height = text ? pc::text_pixel_height : fb.height;
    // A new screen size needs a new surface and all rows converted, as the memory still holds
    // pixels laid out for the old width.
    bool whole = !picture_ || picture_->w != width || picture_->h != height;
    if (whole) {
        SDL_FreeSurface(picture_);
        picture_ = SDL_CreateRGBSurfaceWithFormatFrom(picture_memory_.data(), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_RGB888);
        if (!picture_) return;
        y1 = 0;
        y2 = (text ? pc::text_rows : height) - 1;
    }
    int top = text ? y1 * pc::text_cell_height : y1;
    // The last pixel row of text row y2: with cells of h pixel rows, text rows 2 to 3 cover 2h to
    // 4h - 1.
    int bottom = text ? (y2 + 1) * pc::text_cell_height - 1 : y2;
    std::size_t pitch = static_cast<std::size_t>(picture_->pitch) / sizeof(uint32_t);
    uint32_t *rows = static_cast<uint32_t *>(picture_->pixels) + top * pitch;
    if (text)
        pc::text_to_xrgb(y1, y2, rows, pitch);
    else
        pc::vga_to_xrgb(y1, y2, rows, pitch);
    // One range spans both changes: 10..20 and 300..310 become 10..310. The rows between are
    // already converted, so drawing them again does no harm.
    if (pending_.any) {
        top = std::min(top, pending_.top);
        bottom = std::max(bottom, pending_.bottom);
        whole = whole || pending_.whole;
    }
    pending_ = {true, top, bottom, whole};
    show_if_due();
}

// At most one picture per display refresh: a later one waits for the next.
void Host::show_if_due() {
    if (!pending_.any || wall_now() < next_show_) return;
    show(pending_.top, pending_.bottom, pending_.whole);
    pending_ = {};
    // Counted from the end of the drawing, so slow drawing leaves no backlog of pictures due at
    // once.
    next_show_ = wall_now() + refresh_;
}

// Puts picture rows top..bottom on the window, or the whole picture and
// the bars around it.
void Host::show(int top, int bottom, bool whole) {
    SDL_Surface *win = SDL_GetWindowSurface(window_);
    if (!win || !picture_) return;
    // Differs after a resize, and after replace_picture, which sets both to -1.
    if (win->w != placed_w_ || win->h != placed_h_) place(win);
    Area to = area_;
    const SDL_PixelFormat *f = win->format;
    // scale_rows copies pixels unchanged, so it serves only a window with the picture's own
    // layout.
    bool xrgb =
        f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
    if (!xrgb) { // a window of another pixel format: SDL converts, all of it
        SDL_FillRect(win, nullptr, 0);
        SDL_Rect r{to.x, to.y, to.w, to.h};
        SDL_BlitScaled(picture_, nullptr, win, &r);
        SDL_UpdateWindowSurface(window_);
        return;
    }
    if (whole) {
        SDL_FillRect(win, nullptr, 0);
        top = 0;
        bottom = picture_->h - 1;
    }
    int first, last;
    window_rows(top, bottom, picture_->h, to, &first, &last);
    if (SDL_MUSTLOCK(win) && SDL_LockSurface(win) != 0) return;
    scale_rows(static_cast<const uint32_t *>(picture_->pixels), picture_->w, picture_->h,
               static_cast<std::size_t>(picture_->pitch) / sizeof(uint32_t), to, first, last,
               static_cast<uint32_t *>(win->pixels),
               static_cast<std::size_t>(win->pitch) / sizeof(uint32_t));
    if (SDL_MUSTLOCK(win)) SDL_UnlockSurface(win);
    // When the picture is shrunk a changed row may fall between window rows; last is then first -
    // 1, the height 0, and nothing is updated.
    SDL_Rect band{to.x, first, to.w, last - first + 1};
    if (whole)
        SDL_UpdateWindowSurface(window_);
    else if (band.h > 0)
        SDL_UpdateWindowSurfaceRects(window_, &band, 1);
}

// The letterbox, in the part of the window's surface the window really
// shows.
void Host::place(const SDL_Surface *win) {
    int w, h;
    real_window_size(window_, &w, &h);
    // The smaller of both sizes keeps the area inside the surface, which matters because
    // scale_rows clips to the area and not to the window.
    area_ = fit_4_3(std::min(w, win->w), std::min(h, win->h));
    placed_w_ = win->w;
    placed_h_ = win->h;
}

void Host::poll_input() {
    // Once closed_ is set no events are taken, so a program that still polls while it shuts down
    // is not interrupted again.
    if (!closed_ && common::stop_signal()) close();
    SDL_Event e;
    while (!closed_ && SDL_PollEvent(&e)) handle(e);
    show_if_due();
}

void Host::close() {
    // Set before the throw, because poll_input goes by it from then on.
    closed_ = true;
    throw pc::Exit{0};
}

void Host::sleep_until(Clock::time_point when) {
    poll_input();
    // A picture due in 4 ms during a wait of 10 is shown after 4, and the remaining 6 are slept
    // afterwards. One due later stays pending for a later call.
    if (pending_.any && next_show_ < when) {
        std::this_thread::sleep_until(next_show_);
        show_if_due();
    }
    std::this_thread::sleep_until(when);
}

void Host::handle(const SDL_Event &e) {
    common::Pads::Bytes pad_bytes;
    // Pad input arrives as key bytes and goes straight to type, past held_.
    if (pads_.handle(e, pad_bytes)) {
        type(pad_bytes.data(), pad_bytes.size());
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        // close does not return, so control never runs on into the key cases.
        close();
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat) break; // the keyboard repeats keys itself
        if (e.key.keysym.scancode == SDL_SCANCODE_RETURN) {
            bool down = e.type == SDL_KEYDOWN;
            if (down && (e.key.keysym.mod & KMOD_ALT)) {
                // This press is not typed, so its release is held back too.
                swallow_enter_ = true;
                toggle_fullscreen();
                break;
            }
            if (!down && swallow_enter_) {
                swallow_enter_ = false;
                break;
            }
        }
        key(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            release_all();
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            replace_picture();
        break;
    default:
        break;
    }
}

void Host::key(SDL_Scancode code, bool down) {
    // Only changes pass: a second press of a held key, or the release of one not held, is dropped.
    if (code < 0 || code >= SDL_NUM_SCANCODES || held_[code] == down) return;
    held_[code] = down;
    if (feeder_ && code == SDL_SCANCODE_ESCAPE && down) close(); // Esc leaves a replay
    uint8_t bytes[max_key_bytes];
    int n = set1_bytes(code, down, bytes);
    type(bytes, static_cast<std::size_t>(n));
}

// What the user does reaches the keyboard (or the network game) unless a
// replay is playing.
void Host::type(const uint8_t *bytes, std::size_t count) {
    // In a replay without a link neither exists, and the user's bytes end here.
    if (link_) link_->type(bytes, count);
    if (tape_) tape_->type(bytes, count);
}

// Keys let go of while the window is not looking are not left held.
void Host::release_all() {
    // Goes through key, so the releases are typed and held_ is cleared together.
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
        if (held_[code]) key(static_cast<SDL_Scancode>(code), false);
}

void Host::toggle_fullscreen() {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    replace_picture();
}

// The whole picture again, placed anew from the window's real size.
void Host::replace_picture() {
    // No surface has size -1, so show places the picture anew even when the surface kept its size
    // but the real window did not. This drawing does not wait for next_show_.
    placed_w_ = placed_h_ = -1;
    show(0, 0, true);
}

void Host::audio_out(const int16_t *samples, std::size_t count) {
    audio_->push(samples, count);
}

} // namespace sdl
