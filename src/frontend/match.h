// Headless matches: whole games between the players of a line-up, played
// through playgame in stress mode (no frame pacing, no waits between
// rounds), with each round's results and the totals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct MATCHSLOT {
    char controltype; // as PLAYER::controltype (a human idles unless keys are fed); 0 empty
    int16_t smarts;   // computer level 0..10 (10: Master)
};

struct MATCHLINE {
    int64_t score;
    int64_t rows;
    int32_t wins;
};

struct MATCHROUND {
    int victor;      // slot of the round's winner, -1 for nobody
    uint32_t frames; // frames the round lasted
    MATCHLINE line[4];
};

struct MATCH {
    MATCHSLOT slot[4];
    std::vector<MATCHROUND> rounds;
    MATCHLINE totals[4];
};

// Reads a line-up such as "C9,C5,H,C0": up to four comma-separated
// entries for slots 1..4, "Cn" a computer of level n (0..10), "H" a human,
// "-" or nothing an empty slot. Returns 1, or 0 with a message in err.
int parselineup(const char *lineup, MATCH *m, char *err, int errsize);

// Plays a game of `rounds` (1..32767) rounds with the line-up, starting
// from the random seed, frame counter and piece memory of a fresh run.
// Rounds are printed to `out` as they end, then the totals (nothing is
// printed when out is null). The player slots, stress mode, the number of
// rounds and the high-score switch are restored afterwards; the high-score
// table is left alone. Returns the rounds played, or -1 when memory for the
// players runs out (nothing is played then).
int playmatch(MATCH *m, int rounds, uint32_t seed, std::FILE *out);

// The match asked for on the command line: the line-up, its rounds (0 =
// as configured) and seed. Returns 1, or 0 with a message in err.
int setcommandmatch(const char *lineup, int rounds, uint32_t seed, char *err, int errsize);

// The program run for a command-line match in place of the menu: start-up,
// the match with its results on standard output, then shutdown.
void matchmain();
