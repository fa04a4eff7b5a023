// The game's keyboard interrupt handler, its two queues and key tables.
#pragma once

#include <cstdint>

extern uint8_t key_table[256];
extern int8_t aproposscanlist[127];
extern int16_t aproposkeys;
extern const char key_lower_array[127];
extern const char key_upper_array[127];
extern const char *const scancodename[159];

// Codes 0x80 and up come after the prefix byte 0xE2, which no PC keyboard
// sends: the keys of up to four game pads, 0xA0 + 16 * pad + button, the
// buttons in the order of padbuttons (d-pad left, right, up, down, the
// four face buttons, the shoulder buttons).
constexpr uint8_t first_pad_code = 0xA0;
constexpr int pad_count = 4, pad_buttons = 10;
extern const char *const padbuttons[pad_buttons];

// Extended keys with codes of their own, 0x60 upwards: the code of the
// byte that follows 0xE0 (0: not listed), and the byte of such a code (0:
// not one). Other extended keys get codes from 0x6F in the order they
// first appear.
uint8_t extended_key_code(uint8_t byte);
uint8_t extended_key_byte(uint8_t code);

// The name of a key code for the player screens ("Pad 2 A" for a pad's
// key), or null for a code without one.
const char *keyname(int code);

void new_kbd_int();
void startkeyboard();
void stopkeyboard();
void flushkey();
int keyhit();
int scankeyhit();
uint8_t getscancode();
char getkey();

// Back to the program-start state: tables, queues, extended-key list (tests).
void resetkbd();
