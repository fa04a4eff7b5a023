// What each special sounds like on the card and on the speaker.
#include <gtest/gtest.h>

#include <vector>

#include "audio/sb.h"
#include "pit.h"
#include "specials/specials.h"
#include "support/sounds.h"

namespace {

// Listens to both outputs: playlist gives the effects queued on the card and speakerhz the tone
// left on the speaker.
class SpecialSounds : public PitTest {
  protected:
    void SetUp() override {
        PitTest::SetUp();
        resetwav();
        resetsounds();
        // played divides by this same rate, so the two have to change together.
        sample_rate = 22000;
        soundon = 1;
        setsounds();
    }
    void TearDown() override {
        resetsounds();
        PitTest::TearDown();
    }
    // Fires the special at a victim with a small stack.
    void fire(int special) {
        // Fresh players keep afflictions and running animations of the previous firing from adding
        // sounds.
        makeplayer(a, 0);
        makeplayer(b, 1);
        a.enemy = &b;
        b.enemy = &a;
        // Flip does nothing to an empty pit, so without these blocks it would have no sound to
        // check.
        for (int x = 0; x < 3; x++) at(b, x, grid_height - 1) = 1;
        // The queue and the speaker are emptied just before the firing, so what is heard
        // afterwards comes from this special alone.
        initwav();
        nosound();
        activatespecial(special, &a);
    }
};

// (effect, volume, pitch) as dosound takes them, to the token they make.
HeardEffect played(int effect, int vol, int freq) {
    // Volume 100 becomes 32 and pitch 100 becomes 128. Integer division drops the rest: pitch 45
    // gives 57.6, kept as 57, and pitch 160 gives 204.
    return {effect, vol * 32 / 100, freq * 28160 / 22000};
}

TEST_F(SpecialSounds, EachSpecialOnTheCardAndTheSpeaker) {
    struct Case {
        int special;
        std::vector<HeardEffect> card;
        int hz; // 0: silent
    };
    // Flip queues three effects in rising pitch and is the one entry that leaves the speaker
    // silent. Specials such as the bridge make their sounds while their animations run, which the
    // next test covers.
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
    // Every special is fired once per device, and the device not selected must stay silent. That
    // catches a sound sent to both.
    for (const Case &c : cases) {
        soundtype = sound_blaster;
        fire(c.special);
        EXPECT_EQ(playlist(), c.card) << "special " << c.special;
        EXPECT_EQ(speakerhz(), 0) << "special " << c.special;
        soundtype = sound_speaker;
        fire(c.special);
        EXPECT_TRUE(playlist().empty()) << "special " << c.special;
        // The tolerance is a thousandth of the tone, 6 Hz at 6000. For a silent entry it is zero,
        // so the match must be exact.
        EXPECT_NEAR(speakerhz(), tonehz(c.hz), c.hz / 1000.0) << "special " << c.special;
    }
}

// Every sound an animation makes, call by call until it ends: the effects
// queued on the card, or the tone left on the speaker (0 for none).
struct Heard {
    std::vector<HeardEffect> card;
    std::vector<int> speaker;
};

TEST_F(SpecialSounds, AnimationsSoundAtEachStep) {
    struct Case {
        const char *name;
        GRIDANIMATION animation;
        // These go into ganimdata[0], [1] and [9] before the first call.
        int d0, d1, d9;
        HeardEffect (*card)(int i); // the i-th effect queued
        int (*speaker)(int i);      // the i-th tone heard
    };
    // The functions take the position of a sound in the run. The escalator's fourth one, k = 3,
    // has pitch 116 on the card and 1300 Hz on the speaker. The tower opens with a sound of its
    // own and then repeats another.
    const Case cases[] = {
        {"escalator", staircasegridanimation, 0, 5, 1,
         [](int k) { return played(15, 100, 12 * k + 80); }, [](int k) { return 100 * k + 1000; }},
        {"the wall", wallgridanimation, 21, 5, 1, [](int) { return played(14, 100, 100); },
         [](int) { return 150; }},
        {"bridge", bridgegridanimation, 999, 5, 1, [](int) { return played(20, 100, 100); },
         [](int) { return 300; }},
        {"shackle", shacklegridanimation, 0, 5, 0, [](int) { return played(19, 100, 200); },
         [](int) { return 3300; }},
        {"tower", towergridanimation, 12, -1, 0,
         [](int i) { return i == 0 ? played(10, 100, 60) : played(18, 100, 80); },
         [](int i) { return i == 0 ? 200 : 150; }},
        {"zam-o-matic", zamomaticgridanimation, 2, 20, 0, [](int) { return played(9, 100, 200); },
         [](int) { return 300; }},
        {"death fade", fadegridanimation, 0, 0, 5000, [](int) { return played(3, 100, 100); },
         [](int i) { return 5000 - 5 * i; }},
        {"row clear", standardgridanimation, 1, 21, 5, nullptr,
         [](int i) { return 6000 - 500 * i; }},
    };
    for (const Case &c : cases) {
        // Players and animation are set up anew for each device, since the first run leaves the
        // animation finished.
        for (int16_t type : {sound_blaster, sound_speaker}) {
            soundtype = type;
            makeplayer(a, 0);
            start(a, c.animation, c.d0, c.d1);
            a.ganimdata[9] = static_cast<int16_t>(c.d9);
            Heard run;
            for (int calls = 0; a.gridanimation && calls < 5000; calls++) {
                // Both outputs are emptied before every call. A tone still held from an earlier
                // call would otherwise be counted again.
                initwav();
                nosound();
                a.gridanimation(&a);
                for (const HeardEffect &e : playlist()) run.card.push_back(e);
                // Adding 0.5 rounds to whole hertz. Silent calls give 0 and are not stored, so
                // positions count the tones heard, not the calls made.
                if (int hz = static_cast<int>(speakerhz() + 0.5)) run.speaker.push_back(hz);
            }
            // The loop also stops after 5000 calls, so this tells an animation that ended from one
            // that was cut off.
            ASSERT_EQ(a.gridanimation, nullptr) << c.name;
            if (type == sound_blaster) {
                // The row clear has no card function because only its speaker tones are checked
                // here. The loop goes on to the speaker run.
                if (!c.card) continue;
                // Without this, an animation that made no sound would pass, as the loop below
                // would have nothing to compare.
                ASSERT_FALSE(run.card.empty()) << c.name;
                for (size_t i = 0; i < run.card.size(); i++)
                    EXPECT_EQ(run.card[i], c.card(i)) << c.name << " " << i;
            } else {
                ASSERT_FALSE(run.speaker.empty()) << c.name;
                // The heard tones were rounded to whole hertz, so the tolerance gets 1 Hz on top
                // of the thousandth.
                for (size_t i = 0; i < run.speaker.size(); i++)
                    EXPECT_NEAR(run.speaker[i], tonehz(c.speaker(i)), c.speaker(i) / 1000.0 + 1)
                        << c.name << " " << i;
            }
        }
    }
}

} // namespace
