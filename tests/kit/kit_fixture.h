// A fresh 800 x 600 screen for each test, and ways to look at it.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "kit/kit.h"
#include "pc/machine.h"

class KitTest : public testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        kit::reset();
        ASSERT_EQ(res800(), 1);
    }
    void TearDown() override { kit::reset(); }

    using Points = std::set<std::pair<int, int>>;

    // Every pixel of the rectangle that is not 0.
    static Points lit(int x1, int y1, int x2, int y2) {
        Points p;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (getpoint(x, y) != 0) p.insert({x, y});
        return p;
    }

    // The rectangle as text, one row per line: '#' for colour c, '.' for 0,
    // '?' for anything else.
    static std::string picture(int x1, int y1, int x2, int y2, int c) {
        std::string s;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) {
                const int v = getpoint(x, y);
                s += v == c ? '#' : v == 0 ? '.' : '?';
            }
            s += '\n';
        }
        return s;
    }

    static int count(int colour) {
        int n = 0;
        for (int y = 0; y <= maxy; ++y)
            for (int x = 0; x <= maxx; ++x) n += getpoint(x, y) == colour;
        return n;
    }
};
