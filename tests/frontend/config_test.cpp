/*
 * Checks the configuration reader by writing a small tumblox.cfg into a scratch folder, running
 * readconfig() with its output captured, and comparing the global settings it leaves behind. The
 * settings outlive a call, so the fixture resets them before each test, and tests that read
 * several files reset them in between. readconfig() asks for a key, so the key codes are queued on
 * the emulated keyboard before it is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/sb.h"
#include "engine/records.h"
#include "frontend/config.h"
#include "pc/machine.h"
#include "scratchdir.h"

namespace {

class Config : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        pc::reset();
        resetrecords();
        resetconfig();
    }
    // Reads `text` as the configuration; returns what was printed.
    std::string read(const std::string &text) {
        writefile("tumblox.cfg", text);
        pc::feed_keyboard(0x1C); // the key that starts the game
        // The same key code with the high bit set is its release.
        pc::feed_keyboard(0x9C);
        testing::internal::CaptureStdout();
        readconfig();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Config, NumbersFromTheFirstDigitWhateverTheSeparator) {
    for (const char *line : {"STARTSPEED=60", "STARTSPEED 60", "STARTSPEED: 60", "STARTSPEED -60",
                             "startspeed\t60 frames"}) {
        // Without the resets, a 60 left by the previous line would hide a line that was not
        // understood. The minus sign counts as a separator too, so -60 reads as 60.
        resetrecords();
        resetconfig();
        read(std::string(line) + "\n");
        EXPECT_EQ(startspeed, 60) << line;
        EXPECT_EQ(highscoreson, 0) << line;
    }
}

TEST_F(Config, SettingsAndWhetherTheyDisableHighScores) {
    read("hires\nMUSICVOLUME 150\nNUMROUNDS 3\nSAMPLERATE 44100\nPCSOUND\nSNAPSHOTMODE\n");
    EXPECT_EQ(hires, 1);
    EXPECT_EQ(musicvolume, 99);
    EXPECT_EQ(totalrounds, 3);
    EXPECT_EQ(tetrissamplerate, 44100);
    EXPECT_EQ(soundtype, sound_speaker);
    EXPECT_EQ(snapshotmode, 1);
    EXPECT_EQ(highscoreson, 1);

    resetconfig();
    read("GAMESPEED\n");
    EXPECT_EQ(gamespeed, 10);
    EXPECT_EQ(highscoreson, 0);

    resetconfig();
    read("PERCENTSPEEDUP 10\nSBVERSIONFIX\nNOSOUND\n");
    EXPECT_DOUBLE_EQ(speedup, 0.9);
    EXPECT_EQ(debug_lowdsp, 512);
    EXPECT_EQ(soundtype, sound_none);
    // The next test reads NOSOUND by itself and keeps high scores on, so the 0 here comes from the
    // other two options.
    EXPECT_EQ(highscoreson, 0);
}

TEST_F(Config, TheCommandLineHasTheLastSayOnSound) {
    struct Case {
        const char *file;
        bool nosound, nomusic;
        int soundtype, musicon;
    };
    // Asking for no sound beats the sound type in the file, while asking for no music clears only
    // musicon and leaves the file's type in force.
    const Case cases[] = {
        {"SBSOUND\n", true, false, sound_none, 1},
        {"PCSOUND\n", false, true, sound_speaker, 0},
        {"PCSOUND\n", true, true, sound_none, 0},
        {"NOSOUND\n", false, false, sound_none, 1},
    };
    for (const Case &c : cases) {
        resetconfig();
        setcommandsound(c.nosound, c.nomusic);
        read(c.file);
        EXPECT_EQ(soundtype, c.soundtype) << c.file << c.nosound << c.nomusic;
        EXPECT_EQ(musicon, c.musicon) << c.file << c.nosound << c.nomusic;
        EXPECT_EQ(highscoreson, 1);
    }
    // The overrides are global, so they are cleared for the tests that follow.
    setcommandsound(false, false);
}

TEST_F(Config, MusicNameLists) {
    read("MOD a.mod, b.mod  c.mod\nS3M ..\\tunes\\x.s3m\n");
    ASSERT_EQ(numtunes, 4);
    const char *expected[] = {"a.mod", "b.mod", "c.mod", "tunes\\x.s3m"};
    for (int i = 0; i < 4; i++) EXPECT_STREQ(tune[i].name, expected[i]);
    EXPECT_EQ(tune[0].type, 'O');
    EXPECT_EQ(tune[3].type, 'S');
    // The last line has no line end and keeps its case.
    resetconfig();
    read("mod Last.MOD");
    ASSERT_EQ(numtunes, 1);
    EXPECT_STREQ(tune[0].name, "Last.MOD");
}

TEST_F(Config, NamesPastTheHundredthAreIgnored) {
    std::string line = "MOD";
    for (int i = 0; i < 105; i++) line += " t" + std::to_string(i) + ".mod";
    read(line + "\n");
    // The names run from t0 to t104, so t99 is the hundredth and the last five are dropped.
    EXPECT_EQ(numtunes, 100);
    EXPECT_STREQ(tune[99].name, "t99.mod");
}

TEST_F(Config, CommentsAndUnknownKeywords) {
    std::string out = read(" STARTSPEED 5\n;STARTSPEED 5\n#HIRES\nFoo 1\n");
    // A leading space, like ; and #, keeps a line from being read as a setting, so startspeed
    // holds its default of 70.
    EXPECT_EQ(startspeed, 70);
    EXPECT_EQ(hires, 0);
    EXPECT_NE(out.find("ERROR- Unknown option in config file: FOO"), std::string::npos);
    EXPECT_NE(out.find("Press a key to start."), std::string::npos);
}

TEST_F(Config, MissingFileStillAsksForAKey) {
    pc::feed_keyboard(0x1C);
    pc::feed_keyboard(0x9C);
    testing::internal::CaptureStdout();
    readconfig();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Press a key to start."),
              std::string::npos);
    EXPECT_EQ(startspeed, 70);
}

TEST_F(Config, LongLinesAndBinaryGarbage) {
    // A line is read 998 characters at a time; the rest reads as a line of its own.
    read(";" + std::string(997, 'x') + "HIRES\n" + "STARTSPEED 9" + std::string(1990, '9') + "\n");
    // The semicolon and 997 x fill the first 998 characters, so HIRES starts a new line outside
    // the comment.
    EXPECT_EQ(hires, 1);

    resetconfig();
    read(garbage(12345, 20000));
    EXPECT_GE(musicvolume, 0);
    EXPECT_LE(musicvolume, 99);
    EXPECT_LE(numtunes, 100);
    for (int i = 0; i < numtunes; i++) EXPECT_NE(tune[i].name, nullptr);
}

TEST(FileChars, TheAllowedSet) {
    for (char c : std::string("aZ09_^$~!#%&-{}@`'().:\\")) EXPECT_EQ(isfilechar(c), 1) << c;
    for (char c : std::string(" ,;/\t*?\"<>|+=[]")) EXPECT_EQ(isfilechar(c), 0) << c;
    EXPECT_EQ(isfilechar(0), 0);
    EXPECT_EQ(isfilechar(200), 0);
}

} // namespace
