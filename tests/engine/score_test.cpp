/*
 * Checks that scores read back exactly and that changes made behind the score routines' back set
 * tainted. Each test starts from roundreset, goes through setscore, addtoscore or getscore, and
 * may alter scoreblock or lastscore directly. Both addtoscore and getscore notice such a change,
 * and tainted then stays 1 until the next reset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/score.h"

namespace {

constexpr int32_t maxscore = std::numeric_limits<int32_t>::max();

// The round reset: what playerinit does to the score fields.
void roundreset(PLAYER *p) {
    // Has to work whatever the record held before, even bytes of 0xA5. tainted is cleared last, so
    // nothing setscore makes of the old contents reaches the new round.
    setscore(p, 0);
    p->lastscore = 0;
    p->tainted = 0;
}

// True when the plain value appears as a 32-bit number anywhere in the
// score fields.
bool plainstored(const PLAYER &p, int32_t value) {
    uint8_t bytes[sizeof p.scoreblock];
    std::memcpy(bytes, p.scoreblock, sizeof bytes);
    // Steps by one 16-bit word, so a number lying across two neighbouring pairs is found too.
    for (size_t i = 0; i + 4 <= sizeof bytes; i += 2) {
        int32_t w;
        std::memcpy(&w, bytes + i, 4);
        if (w == value) return true;
    }
    return p.lastscore == value;
}

TEST(Score, RoundTripsExactly) {
    PLAYER p{};
    roundreset(&p);
    std::mt19937 gen(7);
    std::uniform_int_distribution<int32_t> any(0, maxscore);
    std::vector<int32_t> values = {0, 1, maxscore, 65535, 65536, 1000, 16000};
    for (int i = 0; i < 1000; i++) values.push_back(any(gen));
    for (int32_t v : values) {
        setscore(&p, v);
        ASSERT_EQ(getscore(&p), v);
        if (v > 1) {
            EXPECT_FALSE(plainstored(p, v)) << v;
        }
    }
    EXPECT_EQ(p.tainted, 0);
}

TEST(Score, ResetFromAnyRecordIsConsistent) {
    PLAYER p;
    std::memset(&p, 0xA5, sizeof p); // a record never scored
    roundreset(&p);
    EXPECT_EQ(getscore(&p), 0);
    addtoscore(&p, 1000);
    EXPECT_EQ(getscore(&p), 1000);
    EXPECT_EQ(p.tainted, 0);
}

TEST(Score, HonestGameIsNeverTainted) {
    PLAYER p{};
    roundreset(&p);
    std::mt19937 gen(1234);
    int64_t expected = 0;
    for (int lock = 0; lock < 10000; lock++) {
        int numrows = static_cast<int>(gen() % 5);
        int d = static_cast<int>(gen() % 22);
        // At most 16000 + 22 * 22 = 16484 a lock, so 10000 locks stay below 165 million: the sum
        // never saturates and fits the cast below.
        int32_t earned = numrows * numrows * 1000 + (d + 1) * (d + 1);
        addtoscore(&p, earned);
        expected += earned;
        ASSERT_EQ(getscore(&p), expected);
        ASSERT_EQ(p.tainted, 0) << "lock " << lock;
        ASSERT_FALSE(plainstored(p, static_cast<int32_t>(expected)));
    }
}

TEST(Score, AddSaturatesAtTheLargestScore) {
    PLAYER p{};
    roundreset(&p);
    setscore(&p, maxscore - 10);
    addtoscore(&p, 16000);
    EXPECT_EQ(getscore(&p), maxscore);
    EXPECT_EQ(p.tainted, 0);
}

TEST(Score, ChangeToAnyWordOfTheBlockIsCaught) {
    for (int i = 0; i < 10; i++) {
        PLAYER p{};
        roundreset(&p);
        addtoscore(&p, 4000);
        // Flips one bit, which changes the word whatever its value. The new player for each word
        // matters, since a taint left from the last one would hide a miss.
        p.scoreblock[i] = static_cast<int16_t>(p.scoreblock[i] ^ 0x0100);
        addtoscore(&p, 1);
        EXPECT_EQ(p.tainted, 1) << "word " << i;
    }
}

TEST(Score, ReadingATamperedBlockIsCaught) {
    PLAYER p{};
    roundreset(&p);
    addtoscore(&p, 9001);
    p.scoreblock[3] = static_cast<int16_t>(p.scoreblock[3] + 1);
    getscore(&p);
    EXPECT_EQ(p.tainted, 1);
}

TEST(Score, CopiedOrReplayedBlockIsCaught) {
    PLAYER rich{}, poor{};
    roundreset(&rich);
    roundreset(&poor);
    addtoscore(&rich, 500000);
    addtoscore(&poor, 10);
    // The copied block is consistent in itself and still reads as 500000; only data outside it can
    // give the copy away.
    std::memcpy(poor.scoreblock, rich.scoreblock, sizeof poor.scoreblock);
    EXPECT_EQ(getscore(&poor), 500000);
    EXPECT_EQ(poor.tainted, 1);

    // A block saved earlier and put back after the score moved on.
    PLAYER p{};
    roundreset(&p);
    addtoscore(&p, 16000);
    int16_t saved[10];
    std::memcpy(saved, p.scoreblock, sizeof saved);
    addtoscore(&p, 1);
    std::memcpy(p.scoreblock, saved, sizeof saved);
    addtoscore(&p, 1);
    EXPECT_EQ(p.tainted, 1);
}

TEST(Score, TaintLastsUntilTheRoundReset) {
    PLAYER p{};
    roundreset(&p);
    // Here the block is untouched and lastscore is off by one bit. The second add must not clear
    // the flag the first one set.
    p.lastscore ^= 1;
    addtoscore(&p, 1);
    addtoscore(&p, 1);
    EXPECT_EQ(p.tainted, 1);
    roundreset(&p);
    addtoscore(&p, 1);
    EXPECT_EQ(p.tainted, 0);
    EXPECT_EQ(getscore(&p), 1);
}

} // namespace
