// How long a song plays once through: from its first row to its end, or
// to the row where playback comes back to an order position and row
// already played (rows repeated by a pattern loop do not count).
#pragma once

#include <bitset>
#include <cstdint>

struct MOD;
struct S3M;

struct SONGWATCH {
    uint64_t samples = 0; // output samples from the first row to the end
    bool started = false;
    bool ended = false;
    std::bitset<256 * 64> played; // order position x 64 + row
};

// A row is about to be read; `before` is how many samples the row before
// it lasted, `looping` tells that a pattern loop repeats it.
void watchrow(SONGWATCH &w, int order, int row, bool looping, uint32_t before);

// The song ended once its last row, of `last` samples, had played.
void watchend(SONGWATCH &w, uint32_t last);

// Watches the MOD song `song` into `modwatch` from its start: its row
// function and its chain function become the watch's.
extern SONGWATCH modwatch;
void watchmod(MOD *song);

// The row of its pattern the MOD player reads next.
int modrow();

// The same for the S3M song `song`, into `s3mwatch`.
extern SONGWATCH s3mwatch;
void watchs3m(S3M *song);
