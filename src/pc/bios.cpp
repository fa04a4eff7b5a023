// The BIOS's interrupt routines that a program finds installed at power-on:
// the timer (INT 8: time-of-day count, EOI), the keyboard (INT 9: fills the
// keyboard buffer read by kbhit/getch) and a routine for every other
// hardware line that only acknowledges it.
#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint32_t ticks_per_day = 0x1800B0;
uint32_t time_of_day = 0;

// Keyboard buffer: scan << 8 | ascii; 16 slots of which 15 hold keys.
constexpr int buffer_slots = 16;
uint16_t buffer[buffer_slots];
int head = 0, tail = 0;

// Shift state.
bool lshift, rshift, lctrl, rctrl, lalt, ralt, caps, numlock;
bool extended; // 0xE0 seen
bool extra;    // 0xE2 seen: a host's extra key (a game pad's), none of the BIOS's

// US layout, set-1 codes 0x00..0x39.
constexpr char lower[] = "\0\x1b"
                         "1234567890-=\b\t"
                         "qwertyuiop[]\r\0"
                         "asdfghjkl;'`\0\\"
                         "zxcvbnm,./\0*\0 ";
constexpr char upper[] = "\0\x1b"
                         "!@#$%^&*()_+\b\0"
                         "QWERTYUIOP{}\r\0"
                         "ASDFGHJKL:\"~\0|"
                         "ZXCVBNM<>?\0*\0 ";
static_assert(sizeof(lower) == 0x3A + 1 && sizeof(upper) == 0x3A + 1);
constexpr char keypad[] = "789-456+1230."; // 0x47..0x53

void store(uint8_t scan, uint8_t ascii) {
    int next = (tail + 1) % buffer_slots;
    if (next == head) return; // full: the key is lost
    buffer[tail] = static_cast<uint16_t>(scan << 8 | ascii);
    tail = next;
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void key_pressed(uint8_t code, bool grey) {
    bool shift = lshift || rshift, ctrl = lctrl || rctrl, alt = lalt || ralt;
    if (code >= 0x3B && code <= 0x44) { // F1..F10
        store(static_cast<uint8_t>(code + (alt ? 0x2D : ctrl ? 0x23 : shift ? 0x19 : 0)), 0);
        return;
    }
    if (code == 0x57 || code == 0x58) { // F11, F12
        store(static_cast<uint8_t>(code + 0x2E + (alt ? 6 : ctrl ? 4 : shift ? 2 : 0)), 0);
        return;
    }
    if (code >= 0x47 && code <= 0x53) { // keypad and the grey cursor keys
        char c = keypad[code - 0x47];
        bool digits = !grey && (numlock != shift);
        if (digits || c == '-' || c == '+')
            store(code, static_cast<uint8_t>(c));
        else
            store(code, 0);
        return;
    }
    if (code >= sizeof(lower) - 1) return;
    char c = shift ? upper[code] : lower[code];
    if (grey) c = code == 0x35 ? '/' : code == 0x1C ? '\r' : 0;
    if (c == 0) {
        if (code == 0x0F && shift) store(code, 0); // Shift+Tab
        return;
    }
    if (caps && is_letter(c)) c = shift ? lower[code] : upper[code];
    if (alt) {
        store(static_cast<uint8_t>(code >= 0x02 && code <= 0x0D ? code + 0x76 : code), 0);
    } else if (ctrl) {
        if (is_letter(c))
            store(code, static_cast<uint8_t>((c & 0x1F)));
        else if (c == '[' || c == '\\' || c == ']')
            store(code, static_cast<uint8_t>(c - 0x40));
        else if (c == '\r')
            store(code, '\n');
        else if (c == '\b')
            store(code, 0x7F);
    } else {
        store(code, static_cast<uint8_t>(c));
    }
}

void key_byte(uint8_t byte) {
    if (byte == 0xE0 || byte == 0xE2) {
        (byte == 0xE0 ? extended : extra) = true;
        return;
    }
    if (extra) {
        extra = false;
        return;
    }
    bool grey = extended;
    extended = false;
    bool down = !(byte & 0x80);
    uint8_t code = byte & 0x7F;
    switch (code) {
    case 0x2A:
        if (!grey) lshift = down;
        return; // 0xE0 0x2A is the fake shift
    case 0x36:
        if (!grey) rshift = down;
        return;
    case 0x1D:
        (grey ? rctrl : lctrl) = down;
        return;
    case 0x38:
        (grey ? ralt : lalt) = down;
        return;
    case 0x3A:
        if (down) caps = !caps;
        return;
    case 0x45:
        if (down && !grey) numlock = !numlock;
        return;
    default:
        break;
    }
    if (down) key_pressed(code, grey);
}

void int8() {
    if (++time_of_day >= ticks_per_day) time_of_day = 0;
    outportb(0x20, 0x20);
}

void int9() {
    key_byte(inportb(0x60));
    outportb(0x20, 0x20);
}

void master_line() {
    outportb(0x20, 0x20);
}

void slave_line() {
    outportb(0xA0, 0x20);
    outportb(0x20, 0x20);
}

int pending_scan = -1; // getch's second call for an extended key

bool key_waiting() {
    return head != tail;
}

uint16_t key_take() {
    uint16_t key = buffer[head];
    head = (head + 1) % buffer_slots;
    return key;
}

} // namespace

uint32_t bios_ticks() {
    return time_of_day;
}

namespace detail {

void reset_bios() {
    time_of_day = 0;
    head = tail = 0;
    lshift = rshift = lctrl = rctrl = lalt = ralt = caps = extended = extra = false;
    numlock = true;
    pending_scan = -1;
    for (int v = 0x0A; v <= 0x0F; ++v) setvect(v, master_line);
    for (int v = 0x70; v <= 0x77; ++v) setvect(v, slave_line);
    setvect(8, int8);
    setvect(9, int9);
}

} // namespace detail
} // namespace pc

int kbhit() {
    pc::idle();
    return pc::pending_scan >= 0 || pc::key_waiting();
}

int getch() {
    if (pc::pending_scan >= 0) {
        int scan = pc::pending_scan;
        pc::pending_scan = -1;
        pc::idle();
        return scan;
    }
    while (!pc::key_waiting()) pc::idle();
    uint16_t key = pc::key_take();
    if ((key & 0xFF) == 0) {
        pc::pending_scan = key >> 8;
        return 0;
    }
    return key & 0xFF;
}
