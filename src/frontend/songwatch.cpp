/*
 * Measures a song through the player's row hook and end hook. watchmod and watchs3m clear their
 * watch and install the hooks; from then on watchrow adds up row lengths until a row repeats or
 * watchend adds the last one, after which the watch no longer changes.
 */
#include "frontend/songwatch.h"

#include <algorithm>

#include "audio/mod.h"
#include "audio/s3m.h"

SONGWATCH modwatch;
SONGWATCH s3mwatch;

void watchrow(SONGWATCH &w, int order, int row, bool looping, uint32_t before) {
    if (w.ended) return;
    // The row before is counted even when this row ends the watch, so the total stops exactly
    // where the repeat begins.
    if (w.started) w.samples += before;
    w.started = true;
    const std::size_t at = static_cast<std::size_t>(order) * 64 + static_cast<std::size_t>(row);
    if (w.played[at] && !looping) w.ended = true;
    w.played[at] = true;
}

void watchend(SONGWATCH &w, uint32_t last) {
    if (w.ended) return;
    w.samples += last;
    w.ended = true;
}

int modrow() {
    // A pattern is 64 rows of 16 bytes, 1024 in all, and mod_pstop is its end: 160 past the start
    // is row 10.
    return static_cast<int>(mod_pattern - (mod_pstop - 1024)) / 16;
}

namespace {

// Samples the row read last lasts at the song's current speed and tempo.
uint32_t modrowsamples() {
    return static_cast<uint32_t>(mod_patterndelay + 1) * mod_ticksperdivision * mod_bytespertick;
}

void modrowread() {
    watchrow(modwatch, mod_tablepos, modrow(), mod_loopcount >= 0, mod_rowbytes);
}

void modended(MOD *) {
    watchend(modwatch, modrowsamples());
}

// A speed of 0 reads a row every tick.
uint32_t s3mrowsamples() {
    const int32_t ticks = std::max<int32_t>((s3m_patterndelay + 1) * s3m_ticksperdivision, 1);
    return static_cast<uint32_t>(ticks) * s3m_bytespertick;
}

void s3mrowread() {
    watchrow(s3mwatch, s3m_order, s3m_division, s3m_loopcount >= 0, s3m_rowbytes);
}

void s3mended(S3M *) {
    watchend(s3mwatch, s3mrowsamples());
}

} // namespace

void watchmod(MOD *song) {
    modwatch = SONGWATCH{};
    song->chainfunc = modended;
    mod_rowfunc = modrowread;
}

void watchs3m(S3M *song) {
    s3mwatch = SONGWATCH{};
    song->chainfunc = s3mended;
    s3m_rowfunc = s3mrowread;
}
