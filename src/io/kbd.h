// The game's keyboard interrupt handler, its two queues and key tables.
#pragma once

#include <cstdint>

extern uint8_t key_table[128];
extern int8_t aproposscanlist[127];
extern int16_t aproposkeys;
extern const char key_lower_array[127];
extern const char key_upper_array[127];
extern const char *const scancodename[159];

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
