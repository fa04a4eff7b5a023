// The game on the sound card: the start-up takes the card or falls back
// to the speaker, output runs from before the menu, and the end (or the
// watchdog) stops the card and gives its line and the timer back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/sb.h"
#include "audio/timer.h"
#include "engine/playgame.h"
#include "frontend/config.h"
#include "frontend/hiscore.h"
#include "frontend/setup.h"
#include "host/headless/run.h"
#include "io/frameclock.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// What the program wrapper saw of the machine before the game started,
// and when the sound interrupt last ran.
pc::SoundCard card;
isr_t bios_timer, bios_line[16];
uint64_t last_interrupt;

void timedsbint() {
    last_interrupt = pc::now();
    sbint();
}

void game_on_card() {
    pc::set_sound_card(card);
    bios_timer = getvect(8);
    for (int line = 0; line < 16; line++) bios_line[line] = getvect(int2vect(line));
    handlerint = timedsbint;
    gamemain();
}

class SoundStart : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tumblox-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        if (const char *b = std::getenv("BLASTER")) blaster_ = b;
        unsetenv("BLASTER");
        std::ofstream("keys.txt") << "0 tap enter\n200 tap enter\n";
        card = pc::SoundCard{};
        last_interrupt = 0;
    }
    void TearDown() override {
        if (!blaster_.empty()) setenv("BLASTER", blaster_.c_str(), 1);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    // The game until `seconds` of virtual time, then its own shutdown.
    int play(const std::string &config = "", double seconds = 3) {
        std::ofstream("tumblox.cfg") << config;
        resetconfig();
        resettimer();
        resetsb();
        resetframeclock();
        while (scores) {
            HISCORE *next = scores->next;
            freescore(scores);
            scores = next;
        }
        common::Options o;
        o.script = "keys.txt";
        o.max_seconds = seconds;
        testing::internal::CaptureStdout();
        int code = headless::run(o, game_on_card, gameshutdown);
        printed = testing::internal::GetCapturedStdout();
        return code;
    }
    // The end of every run: text mode, the timer's and the card line's
    // vectors as they were, the line masked, the buffers given back.
    void expect_restored(const std::string &what) {
        EXPECT_EQ(pc::vga_mode(), pc::VideoMode::Text) << what;
        EXPECT_EQ(getvect(8), bios_timer) << what;
        for (int line = 0; line < 16; line++)
            EXPECT_EQ(getvect(int2vect(line)), bios_line[line]) << what << " line " << line;
        EXPECT_EQ(mix_buffer, nullptr) << what;
        EXPECT_NE(printed.find("Thanks for playing"), std::string::npos) << what;
    }
    std::string printed;

  private:
    std::filesystem::path old_;
    std::string dir_, blaster_;
};

TEST_F(SoundStart, CardPlaysFromBeforeTheMenuUntilTheEnd) {
    ASSERT_EQ(play(), 0) << printed;
    EXPECT_EQ(soundtype, sound_blaster);
    EXPECT_EQ(sample_rate, 22222);
    // 2.8 s of menu at 22222 / 64 interrupts a second.
    EXPECT_GT(vclock, 900u);
    // At the end: 200 ms, the stop, 200 ms, the clean-up.
    double stopped = static_cast<double>(last_interrupt) / pc::pit_hz;
    EXPECT_NEAR(stopped, 3.2, 0.01);
    EXPECT_NE(inportb(0x21) & 0x20, 0); // IRQ 5 masked again
    expect_restored("card");
}

TEST_F(SoundStart, RateOfTheConfigurationWithinWhatTheCardCan) {
    struct Case {
        uint16_t version;
        const char *config;
        uint16_t rate;
    } cases[] = {
        {0x105, "SAMPLERATE 44100\n", 22222},
        {0x405, "SAMPLERATE 44100\n", 45454},
        {0x201, "SAMPLERATE 11000\n", 11111},
    };
    for (const Case &c : cases) {
        card.dsp_version = c.version;
        ASSERT_EQ(play(c.config, 1), 0) << printed;
        EXPECT_EQ(soundtype, sound_blaster) << c.version;
        EXPECT_EQ(sample_rate, c.rate) << c.version << " " << c.config;
        expect_restored(c.config);
    }
}

TEST_F(SoundStart, MisbehavingCardsEndOnTheSpeakerOrTheirOwnLine) {
    struct Case {
        const char *name;
        bool present;
        int irq;
        pc::CardFault fault;
        int16_t soundtype;
    } cases[] = {
        {"no card", false, 5, pc::CardFault::None, sound_speaker},
        {"no 0xAA", true, 5, pc::CardFault::NoResetAnswer, sound_speaker},
        {"IRQ other than BLASTER's", true, 7, pc::CardFault::None, sound_blaster},
        {"no interrupt", true, 5, pc::CardFault::NoInterrupt, sound_speaker},
        {"deaf after its reset", true, 5, pc::CardFault::DeafAfterReset, sound_speaker},
    };
    for (const Case &c : cases) {
        card.present = c.present;
        card.irq = c.irq;
        card.fault = c.fault;
        ASSERT_EQ(play("", 4), 0) << c.name << printed;
        EXPECT_EQ(soundtype, c.soundtype) << c.name;
        if (soundtype == sound_blaster) {
            EXPECT_EQ(intnr, c.irq) << c.name;
        }
        expect_restored(c.name);
    }
}

// Stopped before the card was set up (in the greeting's key wait), the
// shutdown leaves the card alone and takes no time over it.
TEST_F(SoundStart, StoppedBeforeTheCardWasSetUp) {
    std::ofstream("keys.txt") << "";
    ASSERT_EQ(play("", 1), 0) << printed;
    EXPECT_EQ(dsp_vers, 0);
    EXPECT_LT(pc::now(), pc::pit_hz * 11 / 10);
    expect_restored("stopped early");
}

// A card that stops interrupting between its set-up and the start of
// output: the watchdog ends the program with its message and code 1.
TEST_F(SoundStart, WatchdogEndsAStartThatNeverInterrupts) {
    pc::reset();
    resettimer();
    resetsb();
    resetframeclock();
    isr_t timer = getvect(8);
    isr_t line = getvect(int2vect(5));
    InstallTimer0(1181, zamtimer);
    ASSERT_EQ(SBSetUp(), 1);
    pc::SoundCard silent;
    silent.fault = pc::CardFault::NoInterrupt;
    pc::set_sound_card(silent);
    testing::internal::CaptureStdout();
    int code = -1;
    uint64_t start = pc::now();
    try {
        integritytest = 1;
        GoGadwick();
    } catch (const pc::Exit &e) {
        code = e.code;
    }
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_NEAR(static_cast<double>(pc::now() - start) / pc::pit_hz, 2.97, 0.05);
    EXPECT_NE(printed.find("ZOINKS!  The Sound Blaster Routines are failing in a big way."),
              std::string::npos);
    EXPECT_EQ(pc::vga_mode(), pc::VideoMode::Text);
    EXPECT_EQ(getvect(8), timer);
    EXPECT_EQ(getvect(int2vect(5)), line);
    EXPECT_EQ(mix_buffer, nullptr);
    integritytest = 0;
    pc::reset();
}

} // namespace
