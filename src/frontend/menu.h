// The main menu and the information screens.
#pragma once

#include <cstdint>

extern uint16_t localkey;

void mainmenu();
void showscores();
