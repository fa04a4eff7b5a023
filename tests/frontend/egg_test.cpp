#include <gtest/gtest.h>

#include "engine/random.h"
#include "frontend/egg.h"
#include "kit/kit.h"
#include "pc/machine.h"

namespace {

class Dots : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        res800();
        resetegg();
        seedrandom(5);
    }
    // Lets a falling dot of colour c move until it settles.
    static DOT fall(int x, int y, uint8_t c) {
        DOT dot{x, y, 1, c};
        for (int i = 0; i < 2000 && dot.ym; i++) movedot(&dot);
        return dot;
    }
};

TEST_F(Dots, FirstCallLaunchesOneAndAtMostFifty) {
    // Under a coloured sky every launched dot takes away exactly one pixel,
    // on its second step.
    drwfillbox(1, 5, 0, 0, maxx, 134);
    auto taken = [] {
        int n = 0;
        for (int y = 0; y <= 134; y++)
            for (int x = 0; x <= maxx; x++) n += getpoint(x, y) == 0;
        return n;
    };
    egg2();
    EXPECT_EQ(taken(), 0);
    egg2();
    EXPECT_EQ(taken(), 1);
    for (int i = 0; i < 68; i++) egg2();
    EXPECT_EQ(taken(), 50);
}

TEST_F(Dots, RisingThroughBlackFallsBackInVoidColour) {
    DOT dot{};
    newdot(&dot);
    EXPECT_EQ(dot.y, 135);
    EXPECT_EQ(dot.ym, -1);
    for (int i = 0; i < 136; i++) movedot(&dot);
    EXPECT_EQ(dot.ym, 1);
    EXPECT_EQ(dot.c, 1);
}

TEST_F(Dots, RisingDotTakesTheFirstColourItMeets) {
    drwpoint(1, 77, 300, 100);
    DOT dot{300, 135, -1, 0};
    for (int i = 0; i < 35; i++) movedot(&dot);
    EXPECT_EQ(dot.ym, 1);
    EXPECT_EQ(dot.c, 77);
    movedot(&dot);
    EXPECT_EQ(getpoint(300, 100), 0);  // taken away as the dot turns
}

TEST_F(Dots, SettlingAndSliding) {
    // Bottom row.
    DOT dot = fall(10, 500, 9);
    EXPECT_EQ(dot.y, maxy - 1);
    EXPECT_EQ(getpoint(10, maxy - 1), 9);

    // A flat surface: both lower diagonals taken, so it stops on top.
    drwfillbox(1, 50, 100, 400, 120, 400);
    dot = fall(110, 300, 9);
    EXPECT_EQ(dot.x, 110);
    EXPECT_EQ(dot.y, 399);

    // A single pixel peak: it slides off one side and keeps falling.
    drwpoint(1, 50, 200, 400);
    dot = fall(200, 300, 9);
    EXPECT_NE(dot.x, 200);
    EXPECT_EQ(dot.y, maxy - 1);

    // Off the edge: settles in the edge column.
    drwfillbox(1, 50, 0, 450, 2, 450);
    drwpoint(1, 50, maxx - 1, 450);
    dot = fall(0, 300, 9);
    EXPECT_EQ(dot.x, 0);
    EXPECT_EQ(dot.ym, 0);
}

}  // namespace
