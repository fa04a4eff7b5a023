// TODO(issue 5): placeholder until the keyboard handler lands.
#include "io/kbd.h"

uint8_t key_table[128];
int8_t aproposscanlist[127];
int16_t aproposkeys;
const char key_lower_array[127] = {};
const char key_upper_array[127] = {};
const char *const scancodename[159] = {};

void new_kbd_int() {}
void startkeyboard() {}
void stopkeyboard() {}
void flushkey() {}
int keyhit() { return 0; }
int scankeyhit() { return 0; }
uint8_t getscancode() { return 0; }
char getkey() { return 13; }
