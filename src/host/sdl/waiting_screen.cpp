/*
 * Draws a title picture with a text box over it and waits for the user to start or cancel. The
 * constructor prepares the picture and opens the window; show turns its text into rows and
 * composes the box again only when those rows differ from the last ones. Composing and window
 * changes merely set stale_, and the loop in show draws before it next waits. From waiting_rows on
 * the text is code page 437, so one byte fills one cell of the ROM font.
 */
#include "host/sdl/waiting_screen.h"

#include <algorithm>
#include <chrono>

#include "host/common/stop_signal.h"
#include "host/sdl/scale.h"
#include "host/sdl/window.h"
#include "host/sdl/window_size.h"
#include "kit/pcx.h"
#include "pc/romfont.h"

namespace sdl {
namespace {

constexpr int width = 800, height = 600;
// These limits keep the box inside the screen: compose clamps its corner to 0..width - w and
// 0..height - h, and std::clamp needs an upper end that is not below the lower.
constexpr std::size_t max_lines = 8, max_columns = 88;
// The middle of the black part of the title picture, where its menu goes.
constexpr int menu_x = 260, menu_y = 375;
constexpr int row_pitch = 18, padding = 16, min_inner_width = 36 * pc::rom_font_width;

// The title picture's colours for the menu's heading, names and choices,
// and for the bevel of its panel.
constexpr uint32_t heading_colour = 0xFFFF00, line_colour = 0x00FF00, keys_colour = 0x6565FF;
constexpr uint32_t outer_frame = 0xCBCBCB, inner_frame = 0xBABABA, box_fill = 0x000000;

// Code page 437's characters 0x80 to 0xAF.
constexpr char32_t cp437_high[] = U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»";

// The place in the table gives the code: é has index 2 and becomes 0x82. Control characters and
// whatever the table lacks become '?'.
char cp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
    if (c == U'—' || c == U'–') return static_cast<char>(0xC4); // a line as long as a cell
    for (int i = 0; cp437_high[i]; ++i)
        if (cp437_high[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// UTF-8 to code page 437, cut to max_columns; a byte that starts no
// well-formed character is one '?'.
std::string to_cp437(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < max_columns;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow: 110 means one, 1110 two. The rest
        // counts as three, and the range test below turns away the leads that start nothing.
        const std::size_t extra = lead < 0x80 ? 0 : lead >> 5 == 6 ? 1 : lead >> 4 == 14 ? 2 : 3;
        // The mask keeps the lead's own bits of the character: for é, bytes C3 A9, it leaves 3,
        // and the loop makes 3 << 6 | 0x29 = 0xE9.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        // C0 and C1 could only start overlong forms, and F5 and up lie beyond Unicode. The size
        // test makes sure that the bytes the loop reads are there.
        bool good = lead < 0x80 || (lead >= 0xC2 && lead < 0xF5 && i + extra < text.size());
        for (std::size_t k = 1; good && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            good = next >> 6 == 2;
            c = c << 6 | (next & 0x3F);
        }
        out += good ? cp437(c) : '?';
        // After a bad byte only that byte is skipped, so a good character right behind it is still
        // read.
        i += good ? extra + 1 : 1;
    }
    return out;
}

// Does not clip: the caller keeps the rectangle inside the 800 x 600 screen.
void fill(std::vector<uint32_t> &to, int x, int y, int w, int h, uint32_t colour) {
    for (int r = y; r < y + h; ++r) std::fill_n(to.begin() + r * width + x, w, colour);
}

// Sets only the glyphs' own pixels, so the background stays between them. It does not clip either
// and relies on rows cut by to_cp437 and on a box that compose keeps on the screen.
void text(std::vector<uint32_t> &to, int x, int y, const std::string &row, uint32_t colour) {
    for (std::size_t i = 0; i < row.size(); ++i)
        for (int r = 0; r < pc::rom_font_height; ++r) {
            // The highest bit is the leftmost pixel.
            const uint8_t bits = pc::rom_font[static_cast<unsigned char>(row[i])][r];
            for (int b = 0; b < pc::rom_font_width; ++b)
                if (bits & 0x80 >> b)
                    to[(y + r) * width + x + static_cast<int>(i) * pc::rom_font_width + b] = colour;
        }
}

// The title picture in XRGB, centred on a plain dark screen; false, and
// that screen alone, without a picture.
bool title_screen(const std::vector<uint8_t> &file, std::vector<uint32_t> &out) {
    out.assign(width * height, box_fill);
    pcx::Image image;
    if (!pcx::decode(file.data(), file.size(), image)) return false;
    const int left = (width - image.width) / 2, top = (height - image.height) / 2;
    // A picture larger than the screen is cropped evenly: 1000 columns make left -100, and columns
    // 100 to 899 show. A smaller one keeps a margin of box_fill.
    for (int y = std::max(0, top); y < std::min(height, top + image.height); ++y)
        for (int x = std::max(0, left); x < std::min(width, left + image.width); ++x) {
            const uint8_t *c = &image.palette[3 * image.pixels[(y - top) * image.width + x - left]];
            out[y * width + x] = uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
        }
    return true;
}

} // namespace

std::vector<std::string> waiting_rows(const std::string &heading,
                                      const std::vector<std::string> &lines,
                                      const std::string &keys_line) {
    std::vector<std::string> rows{to_cp437(heading)};
    const bool more = lines.size() > max_lines;
    // The "more" row takes one of the eight places: 8 lines all show, while 10 show as 7 and "and
    // 3 more".
    const std::size_t shown = more ? max_lines - 1 : lines.size();
    for (std::size_t i = 0; i < shown; ++i) rows.push_back(to_cp437(lines[i]));
    if (more) rows.push_back("and " + std::to_string(lines.size() - shown) + " more");
    rows.push_back("");
    // Stays the last row, as the heading stays the first: compose picks their colours by position.
    rows.push_back(to_cp437(keys_line));
    return rows;
}

WaitingScreen::WaitingScreen(int scale, bool fullscreen, const std::string &title,
                             std::vector<uint8_t> title_picture, std::string keys_line)
    : keys_line_(std::move(keys_line)) {
    pictured_ = title_screen(title_picture, title_);
    screen_ = title_;
    if (!video_.up()) throw no_window();
    // Where the game's window goes: centred on the first display, as large
    // as asked or as fits.
    SDL_Rect usable;
    // Without known bounds the asked size itself counts as usable, so the asked scale is kept.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, width * scale, height * scale};
    const Area at = place_window(scale, {usable.x, usable.y, usable.w, usable.h}).area;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(("Tumblox — " + title).c_str(), at.x, at.y, at.w, at.h, flags);
    // The surface borrows screen_'s pixels, so screen_ must not be resized or reassigned from here
    // on; compose copies into it in place.
    if (window_)
        screen_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(screen_.data(), width, height, 32,
                                                             width * 4, SDL_PIXELFORMAT_RGB888);
    if (!window_ || !screen_surface_ || !SDL_GetWindowSurface(window_)) {
        // A constructor that throws runs no destructor, so the surface and window are released
        // here, after the error has been made.
        const common::Failure error = no_window();
        SDL_FreeSurface(screen_surface_);
        if (window_) SDL_DestroyWindow(window_);
        throw error;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
}

WaitingScreen::~WaitingScreen() {
    // The surface goes while the pixels it borrows still exist; video_ ends after this body, once
    // the window is gone.
    SDL_FreeSurface(screen_surface_);
    SDL_DestroyWindow(window_);
}

WaitingScreen::Answer WaitingScreen::show(const std::string &heading,
                                          const std::vector<std::string> &lines, bool can_start,
                                          int ms) {
    std::vector<std::string> rows = waiting_rows(heading, lines, keys_line_);
    // rows_ starts empty and waiting_rows gives at least three rows, so the first call composes
    // the box.
    if (rows != rows_) {
        rows_ = std::move(rows);
        compose();
    }
    using Clock = std::chrono::steady_clock;
    // The end is fixed once, so a stream of events does not lengthen the wait.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (common::stop_signal()) return Answer::Cancel;
        if (stale_) draw();
        // Rounded up, so a last fraction of a millisecond is waited for and not polled through.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        // A while at a time, so that a stop signal is seen soon.
        SDL_Event e;
        // When the time is up, the events already queued are still taken before the answer is
        // Wait; with `ms` 0 a call does just that.
        const bool got =
            left > 0 ? SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(left, 100)))
                     : SDL_PollEvent(&e);
        if (got) {
            const Answer answer = handle(e, can_start);
            if (answer != Answer::Wait) return answer;
        } else if (left <= 0) {
            return Answer::Wait;
        }
    }
}

// The title with the box over it where the title's menu goes (the screen's
// middle without a picture), kept on the screen.
void WaitingScreen::compose() {
    std::size_t columns = 0;
    for (const std::string &row : rows_) columns = std::max(columns, row.size());
    const int inner = std::max(static_cast<int>(columns) * pc::rom_font_width, min_inner_width);
    const int w = inner + 2 * padding;
    // row_pitch includes the gap below a row; the last row's gap is taken off so that the padding
    // is equal above and below.
    const int h = static_cast<int>(rows_.size()) * row_pitch - (row_pitch - pc::rom_font_height) +
                  2 * padding;
    const int x = std::clamp((pictured_ ? menu_x : width / 2) - w / 2, 0, width - w);
    const int y = std::clamp((pictured_ ? menu_y : height / 2) - h / 2, 0, height - h);
    std::copy(title_.begin(), title_.end(), screen_.begin()); // screen_surface_ shows it
    // Three fills, each a pixel further in on every side, leave a bevel two pixels wide.
    fill(screen_, x, y, w, h, outer_frame);
    fill(screen_, x + 1, y + 1, w - 2, h - 2, inner_frame);
    fill(screen_, x + 2, y + 2, w - 4, h - 4, box_fill);
    const auto centred = [&](const std::string &row) {
        return x + padding + (inner - static_cast<int>(row.size()) * pc::rom_font_width) / 2;
    };
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int top = y + padding + static_cast<int>(i) * row_pitch;
        if (i == 0)
            text(screen_, centred(rows_[i]), top, rows_[i], heading_colour);
        else if (i + 1 == rows_.size())
            text(screen_, centred(rows_[i]), top, rows_[i], keys_colour);
        else
            text(screen_, x + padding, top, rows_[i], line_colour);
    }
    stale_ = true;
}

// The screen scaled into the window with its aspect kept, bars around it.
void WaitingScreen::draw() {
    // Fetched for each drawing, since SDL makes a new surface when the window's size changes.
    // Without one stale_ stays set and the drawing is tried again.
    SDL_Surface *win = SDL_GetWindowSurface(window_);
    if (!win) return;
    int w, h;
    real_window_size(window_, &w, &h);
    const Area to = fit_4_3(std::min(w, win->w), std::min(h, win->h));
    SDL_Rect r{to.x, to.y, to.w, to.h};
    SDL_FillRect(win, nullptr, 0);
    SDL_BlitScaled(screen_surface_, nullptr, win, &r);
    SDL_UpdateWindowSurface(window_);
    stale_ = false;
}

WaitingScreen::Answer WaitingScreen::handle(const SDL_Event &e, bool can_start) {
    switch (e.type) {
    case SDL_QUIT:
        return Answer::Cancel;
    case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) return Answer::Cancel;
        // Tested before the plain Enter, so that switching to or from full screen does not also
        // start the game.
        if (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
            const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            stale_ = true;
        } else if ((e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                    e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
                   can_start) {
            return Answer::Start;
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            stale_ = true;
        break;
    default:
        break;
    }
    return Answer::Wait;
}

} // namespace sdl
