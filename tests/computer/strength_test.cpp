// Whole rounds alone in a pit: a higher level clears more rows.
#include <gtest/gtest.h>

#include "engine/gameseg.h"
#include "engine/records.h"
#include "frontend/match.h"

namespace {

int64_t rowsalone(const char *level) {
    MATCH m;
    char err[100];
    EXPECT_EQ(parselineup(level, &m, err, sizeof err), 1);
    playmatch(&m, 5, 1, nullptr);
    return m.totals[0].rows;
}

TEST(Strength, HigherLevelsClearMoreRows) {
    resetrecords();
    resetgamesegment();
    const int64_t low = rowsalone("C0"), middle = rowsalone("C4"), high = rowsalone("C9");
    EXPECT_LT(low, middle);
    EXPECT_LT(middle, high);
    EXPECT_GE(high, 50) << "about 20 rows a round";
}

} // namespace
