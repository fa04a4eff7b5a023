// What a match run unattended types: the game's start-up waits for a key
// (the greeting, the notice of disabled high scores) answered at once.
#pragma once

#include "host/common/script.h"

namespace headless {

// The script with the keys that answer the start-up's waits added.
void answer_match_start(common::Script &script);

} // namespace headless
