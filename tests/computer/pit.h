// Test fixtures: players with pits drawn as text.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/records.h"

// Writes rows into the bottom of a pit: '.' is empty, a digit is that
// block value, 'S' a special block (value 40 + 6), any other letter a 1.
void drawrows(uint8_t *spot, std::initializer_list<std::string> rows);

// A computer player of the given level with a piece of the given type at
// its entry position (px 3, py -2) in an empty pit.
std::unique_ptr<PLAYER> makecomputer(int smarts, uint8_t type);
