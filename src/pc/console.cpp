// The DOS text console on the VGA text screen: colours, cursor, scrolling.
// Everything written is mirrored to standard output as plain text, so a
// headless run's messages can be read from a terminal.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {
namespace {

uint8_t attribute = 0x07;
bool line_started = false; // the mirror has text on its current line

void mirror(char c) {
    std::fputc(c, stdout);
    line_started = c != '\n';
}

void end_mirror_line() {
    if (line_started) mirror('\n');
}

void scroll_up() {
    uint16_t *t = vga_text();
    std::memmove(t, t + text_columns, sizeof(uint16_t) * text_columns * (text_rows - 1));
    for (int x = 0; x < text_columns; ++x)
        t[(text_rows - 1) * text_columns + x] = static_cast<uint16_t>(attribute << 8 | ' ');
}

// Writes a run of characters from the cursor on; the rows it changed and
// the cursor's old and new rows are touched once at the end.
void put(const char *text, int n) {
    int x, y;
    vga_cursor(&x, &y);
    int first = y, last = y;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        switch (c) {
        case '\r':
            x = 0;
            break;
        case '\n':
            ++y;
            break;
        case '\b':
            x = x > 0 ? x - 1 : 0;
            break;
        case '\a':
            break;
        default:
            vga_text()[y * text_columns + x] =
                static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(c));
            if (++x == text_columns) {
                x = 0;
                ++y;
            }
        }
        if (y == text_rows) {
            scroll_up();
            y = text_rows - 1;
            first = 0;
        }
        last = std::max(last, y);
        if (c != '\r' && c != '\a' && c != '\b') mirror(c);
    }
    if (vga_mode() == VideoMode::Text) vga_touch(first, last);
    vga_set_cursor(x, y);
}

} // namespace

namespace detail {
void reset_console() {
    attribute = 0x07;
    line_started = false;
}
} // namespace detail

} // namespace pc

void clrscr() {
    uint16_t *t = pc::vga_text();
    for (int i = 0; i < pc::text_columns * pc::text_rows; ++i)
        t[i] = static_cast<uint16_t>(pc::attribute << 8 | ' ');
    pc::vga_set_cursor(0, 0);
    if (pc::vga_mode() == pc::VideoMode::Text) pc::vga_touch(0, pc::text_rows - 1);
    pc::end_mirror_line();
}

void textcolor(int colour) {
    pc::attribute = static_cast<uint8_t>((pc::attribute & 0x70) | (colour & 0x8F));
}

void textbackground(int colour) {
    pc::attribute = static_cast<uint8_t>((pc::attribute & 0x8F) | (colour & 0x07) << 4);
}

void gotoxy(int x, int y) {
    if (x < 1 || x > pc::text_columns || y < 1 || y > pc::text_rows) return;
    int column, row;
    pc::vga_cursor(&column, &row);
    if (row != y - 1) pc::end_mirror_line();
    pc::vga_set_cursor(x - 1, y - 1);
}

int cprintf(const char *format, ...) {
    char small[512];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0) return n;
    std::string large;
    const char *text = small;
    if (static_cast<std::size_t>(n) >= sizeof small) {
        large.resize(static_cast<std::size_t>(n) + 1);
        va_start(ap, format);
        std::vsnprintf(large.data(), large.size(), format, ap);
        va_end(ap);
        text = large.c_str();
    }
    pc::put(text, n);
    std::fflush(stdout);
    return n;
}
