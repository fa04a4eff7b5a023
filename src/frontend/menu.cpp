// TODO(issue 10): placeholder until the main menu lands.
#include "frontend/menu.h"

uint16_t localkey;

void mainmenu() {}
void showscores() {}
