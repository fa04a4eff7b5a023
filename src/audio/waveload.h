// Reading RIFF WAVE files into sequences of WAVE pieces.
#pragma once

#include <cstdio>

#include "audio/wav.h"

// LoadWave's work on an open file; `name` only goes into messages.
WAVE *readwave(std::FILE *file, const char *name, char *message);
