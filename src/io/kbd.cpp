// The game's own keyboard interrupt: every make and break byte from the
// controller, the held-key table, a queue of key codes and a queue of
// characters. Extended keys (0xE0 prefix) are folded into codes 0x60 and up;
// bytes after an 0xE2 prefix are codes 0x80 and up (the game pads).
#include "io/kbd.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/machine.h"

namespace {

constexpr int queue_size = 127;
constexpr uint8_t first_apropos_code = 0x6F;
constexpr int max_apropos = 0x80 - first_apropos_code; // codes stop at 0x7F

uint8_t raw_key;
int16_t rawbit;
int16_t highbit; // 1 after an 0xE2 prefix, until the next byte
int8_t scankey_stack[queue_size];
int16_t scankey_stackspot = -1;
int8_t key_stack[queue_size];
int16_t key_stackspot = -1;
isr_t old_key_isr;

// The keyboard wraps extended keys in fake shift presses and releases
// (0x2A with Num Lock on, 0x36 while right Shift is held); they are noise.
constexpr bool fake_shift(uint8_t byte) {
    return byte == 0x2A || byte == 0x36;
}

// Code of an unlisted extended key: its place in the order of first
// appearance. Returns 0 once the codes up to 0x7F are used up.
uint8_t apropos_code(uint8_t byte) {
    for (int i = 0; i < aproposkeys; i++)
        if (static_cast<uint8_t>(aproposscanlist[i]) == byte) return first_apropos_code + i;
    if (aproposkeys >= max_apropos) return 0;
    aproposscanlist[aproposkeys] = static_cast<int8_t>(byte);
    return first_apropos_code + aproposkeys++;
}

void push(int8_t *stack, int16_t &spot, int8_t value) {
    if (spot < queue_size - 1) stack[++spot] = value;
}

// Waits for an entry, then takes the oldest out with the keyboard
// interrupt held off so that an arriving key is neither lost nor doubled.
int8_t pop(int8_t *stack, int16_t &spot) {
    while (spot < 0) pc::idle();
    disable();
    int8_t value = stack[0];
    std::memmove(stack, stack + 1, static_cast<size_t>(spot));
    spot = spot - 1;
    enable();
    return value;
}

bool held(uint8_t code) {
    return key_table[code] != 0;
}

// The character tables end at code 126; 0x7F (the last extended code)
// has no character.
void queue_character(uint8_t code) {
    if (code >= sizeof key_lower_array) return;
    const char *table = held(42) || held(54) ? key_upper_array : key_lower_array;
    char c = table[code];
    if (c == 0) return;
    if (held(29) || held(97)) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 64);
    }
    push(key_stack, key_stackspot, c);
}

} // namespace

uint8_t key_table[256];
int8_t aproposscanlist[127];
int16_t aproposkeys;

constexpr char unk[] = "???"; // a key without a name

// clang-format off
const char key_lower_array[127] = {
    0, 1, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8, 0,
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 13, 0, 'a', 's',
    'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0, '\\', 'z', 'x', 'c', 'v',
    'b', 'n', 'm', ',', '.', '/', 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, '7', '8', '9', '-', '4', '5', '6', '+', '1',
    '2', '3',
};

const char key_upper_array[127] = {
    0, 1, '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 8, 0,
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 13, 0, 'A', 'S',
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', '~', 0, '|', 'Z', 'X', 'C', 'V',
    'B', 'N', 'M', '<', '>', '?', 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, '7', '8', '9', '-', '4', '5', '6', '+', '1',
    '2', '3',
};

const char *const scancodename[159] = {
    "NULL", "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace", "TAB",
    "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]", "Enter", "Left Ctrl", "a", "s",
    "d", "f", "g", "h", "j", "k", "l", ";", "'", "`", "Left Shift", "\\", "z", "x", "c", "v",
    "b", "n", "m", ",", ".", "/", "Right Shift", "Keypad *", "Left Alt", "Spacebar", "Caps lock",
    "F1", "F2", "F3", "F4", "F5",
    "F6", "F7", "F8", "F9", "F10", "Num Lock", "Scroll lock", "KeyPad 7", "KeyPad 8", "KeyPad 9",
    "KeyPad -", "KeyPad 4", "KeyPad 5", "KeyPad 6", "KeyPad +", "KeyPad 1",
    "KeyPad 2", "KeyPad 3", "KeyPad Insert", "KeyPad Delete", unk, unk, unk, "F11", "F12",
    unk, unk, unk, unk, unk, unk, unk,
    "Right alt", "Right Ctrl", "Arrow Up", "Arrow left", "Arrow Right", "Arrow Down", "Insert",
    "Home", "Page Up", "Delete", "End", "Page Down", "Print Screen", "Keypad /", "Keypad enter",
    unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, // 111..125
    "??????",                                                                  // 126
    unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk,      // 127..140
    "??????",                                                                  // 141
    unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, unk, // 142..156
    nullptr, nullptr,
};
// clang-format on

void new_kbd_int() {
    enable();
    raw_key = inportb(0x60);
    uint8_t control = inportb(0x61);
    outportb(0x61, control | 0x80);
    outportb(0x61, control & 0x7F);
    outportb(0x20, 0x20);

    if (raw_key == 0xE0) {
        rawbit = 1;
        return;
    }
    if (raw_key == 0xE2) {
        highbit = 1;
        return;
    }
    uint8_t code = raw_key & 0x7F;
    bool pressed = (raw_key & 0x80) == 0;
    if (rawbit) {
        rawbit = 0;
        if (fake_shift(code)) return;
        uint8_t byte = code;
        code = extended_key_code(byte);
        if (code == 0) code = apropos_code(byte);
        if (code == 0) return;
        raw_key = code | (raw_key & 0x80);
    } else if (highbit) {
        highbit = 0;
        code |= 0x80;
    }

    key_table[code] = pressed;
    if (!pressed) return;
    push(scankey_stack, scankey_stackspot, static_cast<int8_t>(code));
    queue_character(code);
}

// Extended keys with codes of their own, 0x60 upwards in this order, by
// the byte that follows 0xE0: right Alt, right Ctrl, the arrows up, left,
// right and down, Insert, Home, Page Up, Delete, End, Page Down, Print
// Screen, keypad / and keypad Enter. 0 means "not listed".
constexpr uint8_t listed_extended[] = {0x38, 0x1D, 0x48, 0x4B, 0x4D, 0x50, 0x52, 0x47,
                                       0x49, 0x53, 0x4F, 0x51, 0x37, 0x35, 0x1C};
uint8_t extended_key_code(uint8_t byte) {
    for (uint8_t i = 0; i < sizeof listed_extended; i++)
        if (listed_extended[i] == byte) return static_cast<uint8_t>(0x60 + i);
    return 0;
}

uint8_t extended_key_byte(uint8_t code) {
    return code >= 0x60 && code < 0x60 + sizeof listed_extended ? listed_extended[code - 0x60] : 0;
}

const char *const padbuttons[pad_buttons] = {"Left", "Right", "Up", "Down", "A",
                                             "B",    "X",     "Y",  "LB",   "RB"};

const char *keyname(int code) {
    // The names of the pads' keys, made once.
    static const auto padnames = [] {
        std::array<std::array<char, 16>, pad_count * pad_buttons> names{};
        for (int pad = 0; pad < pad_count; pad++)
            for (int b = 0; b < pad_buttons; b++)
                std::snprintf(names[pad * pad_buttons + b].data(), names[0].size(), "Pad %d %s",
                              pad + 1, padbuttons[b]);
        return names;
    }();
    if (code >= 0 && code < 157) return scancodename[code];
    const int pad = (code - first_pad_code) / 16, button = (code - first_pad_code) % 16;
    if (code < first_pad_code || pad >= pad_count || button >= pad_buttons) return nullptr;
    return padnames[pad * pad_buttons + button].data();
}

void startkeyboard() {
    disable();
    isr_t current = getvect(9);
    if (current != new_kbd_int) old_key_isr = current;
    setvect(9, new_kbd_int);
    enable();
    flushkey();
}

void stopkeyboard() {
    if (!old_key_isr) return;
    disable();
    setvect(9, old_key_isr);
    enable();
}

void flushkey() {
    scankey_stackspot = -1;
    key_stackspot = -1;
}

int keyhit() {
    return key_stackspot >= 0;
}
int scankeyhit() {
    return scankey_stackspot >= 0;
}

uint8_t getscancode() {
    return static_cast<uint8_t>(pop(scankey_stack, scankey_stackspot));
}
char getkey() {
    return pop(key_stack, key_stackspot);
}

void resetkbd() {
    raw_key = 0;
    rawbit = 0;
    highbit = 0;
    std::memset(key_table, 0, sizeof key_table);
    std::memset(aproposscanlist, 0, sizeof aproposscanlist);
    aproposkeys = 0;
    flushkey();
    old_key_isr = nullptr;
}
