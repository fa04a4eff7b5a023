// The game segment's sounds: a lock, four rows, an antidote and the pause,
// on the card and on the speaker, in the frame they happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/sb.h"
#include "support/players.h"
#include "support/sounds.h"

using namespace testplayers;

namespace {

constexpr int f1 = 59;

HeardEffect played(int effect, int vol, int freq) {
    return {effect, vol * 32 / 100, freq * 28160 / 22000};
}

class SegmentSounds : public ::testing::Test {
  protected:
    void SetUp() override { resetengine(7); }
    void TearDown() override {
        resetsounds();
        clearpictures();
    }
    // A round of two players, then `event` arranged and one frame played
    // with the given device; what that frame sounded.
    template <typename Event> void frame(int16_t type, Event event) {
        resetengine(7);
        resetwav();
        initwav();
        resetsounds();
        sample_rate = 22000;
        setsounds();
        setupround({{0, control_human}, {1, control_human}});
        gamesegment();
        soundtype = type;
        event();
        initwav();
        nosound();
        gamesegment();
        card = playlist();
        hz = speakerhz();
    }
    bool heard(const HeardEffect &e) const {
        return std::find(card.begin(), card.end(), e) != card.end();
    }
    std::vector<HeardEffect> card;
    double hz = 0;
};

// An I piece that locks in the next frame, standing in the gap of column 9
// of `rows` full rows.
void lockwith(PLAYER *p, int rows) {
    const char *full = "*********.";
    const char *open = "*.........";
    fillrows(p, {rows >= 4 ? full : open, rows >= 3 ? full : open, rows >= 2 ? full : open,
                 rows >= 1 ? full : open});
    generatepiece(&p->active, 1);
    p->px = 7;
    p->py = 17;
    p->count = 1;
    p->countrate = 1;
}

TEST_F(SegmentSounds, EachSlotsLockHasItsOwnPitchAndTone) {
    for (int slot : {0, 1}) {
        frame(sound_blaster, [&] { lockwith(person[slot], 0); });
        ASSERT_EQ(card.size(), 1u) << slot;
        EXPECT_EQ(card[0].effect, 17);
        EXPECT_EQ(card[0].step, (150 + 50 * slot) * 28160 / 22000);
        EXPECT_GE(card[0].volume, 20 * 32 / 100);
        EXPECT_LE(card[0].volume, 79 * 32 / 100);
        frame(sound_speaker, [&] { lockwith(person[slot], 0); });
        EXPECT_NEAR(hz, tonehz(200 + 5 * slot), 0.5) << slot;
    }
}

TEST_F(SegmentSounds, FourRowsAntidoteAndPause) {
    struct Case {
        const char *event;
        void (*arrange)();
        HeardEffect card;
        int hz; // 0: the speaker stays silent
    };
    const Case cases[] = {
        {"four rows", [] { lockwith(person[0], 4); }, played(5, 120, 100), 4500},
        {"antidote used",
         [] {
             person[0]->antedotes = 1;
             press(keyof(0, act_antedote));
         },
         played(0, 100, 100), 8000},
        {"pause on", [] { press(f1); }, played(1, 60, 60), 0},
        {"pause off",
         [] {
             press(f1);
             gamesegment();
             press(f1);
         },
         played(8, 100, 40), 0},
    };
    for (const Case &c : cases) {
        frame(sound_blaster, c.arrange);
        EXPECT_TRUE(heard(c.card)) << c.event;
        frame(sound_speaker, c.arrange);
        EXPECT_NEAR(hz, tonehz(c.hz), c.hz / 1000.0 + 0.01) << c.event;
    }
}

TEST_F(SegmentSounds, F3SilencesEffects) {
    frame(sound_blaster, [] {
        press(0x3D);
        lockwith(person[0], 0);
    });
    EXPECT_TRUE(card.empty());
    EXPECT_EQ(soundon, 0);
    frame(sound_speaker, [] {
        soundon = 0;
        lockwith(person[0], 4);
    });
    EXPECT_EQ(hz, 0);
}

} // namespace
