// Game pads in the game: two players on two pads, the key capture, and a
// pad unplugged while its buttons are held.
#include <cstdio>
#include <string>

#include "audio/timer.h"
#include "engine/gameseg.h"
#include "engine/pieces.h"
#include "engine/playgame.h"
#include "host/common/pads.h"
#include "host/common/tape.h"
#include "host/headless/run.h"
#include "io/frameclock.h"
#include "screens.h"

namespace {

using common::PadButton;

// The eight codes follow the order of the actions. Player 0 has only A codes and player 1 only B
// codes, so each pad can drive just one piece.
constexpr const char *twopads = "PLAYER 0\nNAME One\nCONTROLTYPE H\n"
                                "KEYS A0 A1 A3 A4 A5 A6 A8 A9\nSMARTS 0\n"
                                "PLAYER 1\nNAME Two\nCONTROLTYPE H\n"
                                "KEYS B0 B1 B3 B4 B5 B6 B8 B9\nSMARTS 0\n";

// The sticks are held for 700 ms before the probe, and the second look comes 600 ms after the
// unplugging.
constexpr uint64_t hold_ms = 2600, probe_ms = 3300, unplug_ms = 3300, after_ms = 3900;

struct Probe {
    int px[2] = {0, 0};
    // -1 is no expected key state, so a look that never ran fails the test.
    int held_after_unplug[2] = {-1, -1}; // key_table of pad 1's Left and pad 2's Right
};
// At file scope because look and look_after take no arguments; play clears it before a run and
// returns a copy.
Probe probe;

void look() {
    for (int i = 0; i < 2; i++) probe.px[i] = person[i]->px;
}

void look_after() {
    probe.held_after_unplug[0] = key_table[0xA0];
    probe.held_after_unplug[1] = key_table[0xB1];
}
void probed() {
    // One tick short of probe_ms, as the unplugging falls on the same millisecond and the sticks
    // must still be held here. Multiplying before dividing keeps the tick count from being rounded
    // early.
    pc::schedule(probe_ms * pc::pit_hz / 1000 - 1, look);
    pc::schedule(after_ms * pc::pit_hz / 1000, look_after);
    gamemain();
}

class PadGame : public screens::Screens {
  protected:
    void SetUp() override {
        Screens::SetUp();
        screens::copyshippedconfig();
        writefile("players.cfg", twopads);
    }

    // The greeting, PLAY, then from hold_ms the pads' sticks held as given
    // (-1 left, 1 right, 0 centred); pad 1 is unplugged at unplug_ms.
    Probe play(int stick1, int stick2) {
        common::Pads pads;
        pads.plug(1);
        pads.plug(2);
        std::string keys = "500 tap Enter\n2000 tap Enter\n";
        common::Pads::Bytes held, gone;
        pads.stick(1, false, stick1 * 30000, held);
        pads.stick(2, false, stick2 * 30000, held);
        pads.unplug(1, gone);
        keys += common::script_lines({hold_ms, held}) + common::script_lines({unplug_ms, gone});
        writefile("keys.txt", keys);
        // Every run starts alike: without the key the first run stores in it.
        std::filesystem::copy_file(screens::datadir() / "title.pcx", "title.pcx",
                                   std::filesystem::copy_options::overwrite_existing);

        resetgame();
        probe = Probe{};
        common::Options options;
        options.script = "keys.txt";
        options.max_seconds = 6;
        testing::internal::CaptureStdout();
        headless::run(options, probed);
        testing::internal::GetCapturedStdout();
        return probe;
    }
};

TEST_F(PadGame, TwoPadsMoveTwoPiecesEachItsOwnWay) {
    const Probe idle = play(0, 0);
    struct Case {
        int stick1, stick2;
        int way1, way2; // -1 further left than idle, 1 further right, 0 where idle
    };
    // The last two cases move one stick alone, to show that the other player's piece stays where
    // it was in the idle run.
    const Case cases[] = {{-1, 1, -1, 1}, {1, 0, 1, 0}, {0, -1, 0, -1}};
    for (const Case &c : cases) {
        const Probe moved = play(c.stick1, c.stick2);
        const int ways[2] = {c.way1, c.way2};
        for (int i = 0; i < 2; i++) {
            const int way = (moved.px[i] > idle.px[i]) - (moved.px[i] < idle.px[i]);
            EXPECT_EQ(way, ways[i]) << "player " << i + 1 << " with sticks " << c.stick1 << ","
                                    << c.stick2 << ": " << moved.px[i] << " against " << idle.px[i];
        }
    }
}

TEST_F(PadGame, AnUnpluggedPadLetsGoOfItsKeys) {
    const Probe p = play(-1, 1);
    EXPECT_EQ(p.held_after_unplug[0], 0);
    // Pad 2 is still plugged in and its stick held, so losing pad 1 must not release its key.
    EXPECT_EQ(p.held_after_unplug[1], 1);
}

TEST_F(PadGame, KeyCaptureTakesPadKeysAndTheFileKeepsThem) {
    startgame();
    // Two Downs reach the key row and Enter starts the capture; the next eight keys fill the
    // actions in order, and Esc then leaves the editor.
    ASSERT_TRUE(drive({"Down", "Down", "Enter", "Pad2Left", "Pad2Right", "Pad2Down", "Pad2A",
                       "Pad2B", "Pad2X", "Pad2LB", "Pad2RB", "~300", "Esc"},
                      [] { defineplayer(0); }));
    // The file gives player 0 A codes, so these B codes can only come from the capture.
    const int16_t want[numactions] = {0xB0, 0xB1, 0xB3, 0xB4, 0xB5, 0xB6, 0xB8, 0xB9};
    ASSERT_NE(person[0], nullptr);
    for (int i = 0; i < numactions; i++) EXPECT_EQ(person[0]->pkey[i], want[i]) << i;
    writeplayerconfig();
    EXPECT_NE(readfile("players.cfg").find("KEYS B0 B1 B3 B4 B5 B6 B8 B9\n"), std::string::npos);
}

} // namespace
