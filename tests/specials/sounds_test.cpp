// What each special sounds like on the card and on the speaker.
#include <gtest/gtest.h>

#include <vector>

#include "audio/sb.h"
#include "pit.h"
#include "specials/specials.h"
#include "support/sounds.h"

namespace {

class SpecialSounds : public PitTest {
  protected:
    void SetUp() override {
        PitTest::SetUp();
        resetwav();
        resetsounds();
        SetSampleRate(22000);
        soundon = 1;
        setsounds();
    }
    void TearDown() override {
        resetsounds();
        PitTest::TearDown();
    }
    // Fires the special at a victim with a small stack.
    void fire(int special) {
        makeplayer(a, 0);
        makeplayer(b, 1);
        a.enemy = &b;
        b.enemy = &a;
        for (int x = 0; x < 3; x++) at(b, x, grid_height - 1) = 1;
        initwav();
        nosound();
        activatespecial(special, &a);
    }
};

// (effect, volume, pitch) as dosound takes them, to the token they make.
HeardEffect played(int effect, int vol, int freq) {
    return {effect, vol * 32 / 100, freq * 28160 / 22000};
}

TEST_F(SpecialSounds, EachSpecialOnTheCardAndTheSpeaker) {
    struct Case {
        int special;
        std::vector<HeardEffect> card;
        int hz; // 0: silent
    };
    const Case cases[] = {
        {0, {played(11, 100, 100)}, 6000},                                       // Speed Up
        {1, {played(21, 100, 100)}, 2000},                                       // Slow Down
        {5, {played(12, 100, 100)}, 100},                                        // Crazy Ivan
        {6, {played(2, 100, 100)}, 1500},                                        // Switch Screens
        {7, {played(7, 100, 100)}, 100},                                         // ZAM-O-Matic
        {8, {played(16, 100, 45), played(16, 100, 60), played(16, 100, 95)}, 0}, // Flip
        {10, {played(8, 100, 100)}, 200},                                        // Blindness
        {11, {played(4, 100, 100)}, 230},                                        // No More Hints
        {12, {played(10, 100, 100)}, 500},                                       // New background
        {13, {played(16, 100, 100)}, 4000},                                      // Antidote gained
        {16, {played(9, 100, 100)}, 6000},                                       // Clear Screen
        {18, {played(6, 100, 100)}, 200},                                        // Zee Virus
        {19, {played(1, 100, 160)}, 400},                                        // Psycho
    };
    for (const Case &c : cases) {
        soundtype = 1;
        fire(c.special);
        EXPECT_EQ(playlist(), c.card) << "special " << c.special;
        EXPECT_EQ(speakerhz(), 0) << "special " << c.special;
        soundtype = 2;
        fire(c.special);
        EXPECT_TRUE(playlist().empty()) << "special " << c.special;
        EXPECT_NEAR(speakerhz(), tonehz(c.hz), c.hz / 1000.0) << "special " << c.special;
    }
}

} // namespace
