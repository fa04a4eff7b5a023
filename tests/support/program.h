// The program's modules as before its first run, for tests that run the
// whole program more than once in one process.
#pragma once

#include "audio/timer.h"
#include "engine/gameseg.h"
#include "engine/pieces.h"
#include "engine/records.h"
#include "frontend/config.h"
#include "frontend/egg.h"
#include "frontend/menu.h"
#include "io/frameclock.h"
#include "io/kbd.h"

namespace testprogram {

// The program's modules as before its first run.
inline void resetprogram() {
    resetrecords();
    resetconfig();
    resetmenu();
    resetegg();
    resetkbd();
    resetgamesegment();
    resetpieces();
    resettimer();
    resetframeclock();
}

} // namespace testprogram
