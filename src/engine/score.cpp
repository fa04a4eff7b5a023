// The round score is never kept as a plain number. scoreblock holds five
// 32-bit words (each as two int16, low half first):
//
//   w0  key k, a fresh one on every setscore
//   w1  score ^ pad(k, 0)
//   w2  pad(k, 1)                     decoy, must match the key
//   w3  pad(k, 2)                     decoy, must match the key
//   w4  mix(score ^ pad(k, 3))        check of the score under this key
//
// with pad(k, i) = mix(k + scoretable[i]) and mix a 32-bit bijective
// scrambler. The block is intact when w2, w3 and w4 agree with w0 and w1.
//
// lastscore is the digest score * (pad(k, 4) | 1) of the block setscore
// last wrote. Changing the block behind setscore's back (a patched word,
// a copied or replayed block) breaks either the block or the digest, and
// the next setscore or getscore marks the player tainted. The digest of a
// score of 0 is 0 under any key, so the round reset setscore(p, 0);
// lastscore = 0 is itself a consistent state. An honest game only ever
// goes through setscore, so it is never tainted.
//
// The key steps as k' = mix(k ^ scoretable[5]); a block that does not
// decode (a record never scored) restarts from scoretable[6].
#include "engine/score.h"

#include <cstdint>
#include <limits>

const int32_t scoretable[7] = {0x2F6B91C3, 0x5D0E37A9, 0x71C4E28B, 0x4A93D65F,
                               0x16B8F0E5, 0x6E2175CD, 0x3C59A817};

namespace {

struct Decoded {
    uint32_t key;
    uint32_t score;
    bool intact;
};

uint32_t mix(uint32_t x) {
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return x;
}

uint32_t pad(uint32_t key, int i) {
    return mix(key + static_cast<uint32_t>(scoretable[i]));
}

uint32_t digest(uint32_t key, uint32_t score) {
    return score * (pad(key, 4) | 1u);
}

uint32_t word(const PLAYER *p, int i) {
    return static_cast<uint16_t>(p->scoreblock[2 * i]) |
           static_cast<uint32_t>(static_cast<uint16_t>(p->scoreblock[2 * i + 1])) << 16;
}

void putword(PLAYER *p, int i, uint32_t w) {
    p->scoreblock[2 * i] = static_cast<int16_t>(w & 0xFFFF);
    p->scoreblock[2 * i + 1] = static_cast<int16_t>(w >> 16);
}

Decoded decode(const PLAYER *p) {
    uint32_t key = word(p, 0);
    uint32_t score = word(p, 1) ^ pad(key, 0);
    bool intact = word(p, 2) == pad(key, 1) && word(p, 3) == pad(key, 2) &&
                  word(p, 4) == mix(score ^ pad(key, 3)) &&
                  static_cast<uint32_t>(p->lastscore) == digest(key, score);
    return {key, score, intact};
}

} // namespace

void setscore(PLAYER *p, int32_t score) {
    Decoded old = decode(p);
    if (!old.intact) p->tainted = 1;
    uint32_t key = old.intact ? mix(old.key ^ static_cast<uint32_t>(scoretable[5]))
                              : static_cast<uint32_t>(scoretable[6]);
    uint32_t s = static_cast<uint32_t>(score);
    putword(p, 0, key);
    putword(p, 1, s ^ pad(key, 0));
    putword(p, 2, pad(key, 1));
    putword(p, 3, pad(key, 2));
    putword(p, 4, mix(s ^ pad(key, 3)));
    p->lastscore = static_cast<int32_t>(digest(key, s));
}

int32_t getscore(PLAYER *p) {
    Decoded d = decode(p);
    if (!d.intact) p->tainted = 1;
    return static_cast<int32_t>(d.score);
}

void addtoscore(PLAYER *p, int32_t change) {
    // Saturate rather than wrap past the largest score.
    int64_t sum = static_cast<int64_t>(getscore(p)) + change;
    if (sum > std::numeric_limits<int32_t>::max()) sum = std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) sum = std::numeric_limits<int32_t>::min();
    setscore(p, static_cast<int32_t>(sum));
}
