// The roster, player editor, main menu and high-score screens driven by
// keys, checked on the screen and in the records.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "engine/render.h"
#include "frontend/roster.h"
#include "io/screenfont.h"
#include "kit/kit.h"
#include "screens.h"

namespace {

using screens::Screens;
using Keys = std::vector<std::string>;

bool defaultname(const PLAYER *p) {
    for (const char *n : names)
        if (std::strcmp(p->name, n) == 0) return true;
    return false;
}

// Text is read back in the test font; print puts its glyphs two rows
// below y, so printed lines are read there.
class RosterScreen : public Screens {
  protected:
    void SetUp() override {
        Screens::SetUp();
        startgame();
        screenfont::install();
    }
};

TEST_F(RosterScreen, EditorRowsAndActions) {
    struct Case {
        const char *what;
        Keys keys;
        std::function<void(PLAYER *)> check;
    };
    const Case cases[] = {
        {"Esc keeps the new player",
         {"Esc"},
         [](PLAYER *p) {
             ASSERT_NE(p, nullptr);
             EXPECT_TRUE(defaultname(p)) << p->name;
             EXPECT_EQ(p->controltype, control_human);
         }},
        {"up from the name is done", {"Up", "Enter"}, [](PLAYER *p) { EXPECT_NE(p, nullptr); }},
        {"intelligence up to keys, then type",
         {"Down", "Down", "Down", "Up", "Up", "Enter", "Esc"},
         [](PLAYER *p) {
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->controltype, control_computer);
             EXPECT_EQ(screenfont::read(150, 222, 23, 230), "Controltype:   Computer");
             EXPECT_EQ(screenfont::read(150, 242, 13, 224), "Key controls:");
         }},
        {"down from done is the name",
         {"Up", "Down", "Enter", "+z", "o", "e", "Enter", "Esc"},
         [](PLAYER *p) {
             ASSERT_NE(p, nullptr);
             EXPECT_STREQ(p->name, "Zoe");
             EXPECT_EQ(screenfont::read(150, 202, 18, 230), "Name:          Zoe");
         }},
        {"skill 9",
         {"Down", "Down", "Down", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter",
          "Enter", "Enter", "Esc"},
         [](PLAYER *p) {
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->computer_smarts, 9);
             EXPECT_EQ(p->computer_speed, 100);
             EXPECT_EQ(p->computer_accuracy, 1000);
             const std::string line = "Intelligence:         [10]  Completely unfair";
             EXPECT_EQ(screenfont::read(150, 402, static_cast<int>(line.size()), 224), line);
         }},
        {"skill 10, Master",
         {"Down", "Down", "Down", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter",
          "Enter", "Enter", "Enter", "Esc"},
         [](PLAYER *p) {
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->computer_smarts, 10);
             EXPECT_EQ(p->computer_speed, 100);
             EXPECT_EQ(p->computer_accuracy, 1000);
             const std::string line = "Intelligence:         [11]  Master";
             EXPECT_EQ(screenfont::read(150, 402, static_cast<int>(line.size()), 224), line);
         }},
        {"Master wraps to 0",
         {"Down", "Down", "Down", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter",
          "Enter", "Enter", "Enter", "Enter", "Esc"},
         [](PLAYER *p) {
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->computer_smarts, 0);
             EXPECT_EQ(p->computer_speed, 10);
             EXPECT_EQ(p->computer_accuracy, 500);
         }},
        {"delete", {"Up", "Up", "Enter"}, [](PLAYER *p) { EXPECT_EQ(p, nullptr); }},
        {"q leaves", {"q"}, [](PLAYER *p) { EXPECT_NE(p, nullptr); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        farfree(person[1]);
        person[1] = nullptr;
        ASSERT_TRUE(drive(c.keys, [] { defineplayer(1); }));
        c.check(person[1]);
    }
}

// Every key is taken, Esc and extended keys too, through the game's own
// keyboard handler, which is removed again afterwards.
TEST_F(RosterScreen, KeyCaptureTakesAnyKey) {
    ASSERT_TRUE(drive(
        {"Down", "Down", "Enter", "a", "Esc", "Space", "Enter", "1", "Right", "a", "KP5", "Esc"},
        [] { defineplayer(2); }));
    ASSERT_NE(person[2], nullptr);
    const int16_t want[numactions] = {0x1E, 0x01, 0x39, 0x1C, 0x02, 0x64, 0x1E, 0x4C};
    for (int i = 0; i < numactions; i++) EXPECT_EQ(person[2]->pkey[i], want[i]) << i;
    EXPECT_EQ(screenfont::read(150, 242, 21, 230), "Key controls: Left: a");
    // The last Esc, read through the BIOS again, left the editor.
}

TEST_F(RosterScreen, RosterRows) {
    // Letters for the rounds give 0.
    ASSERT_TRUE(
        drive({"Down", "Down", "Down", "Down", "Enter", "a", "b", "Enter", "Esc"}, playersetup));
    EXPECT_EQ(totalrounds, 0);
    EXPECT_EQ(screenfont::read(140, 362, 19, 35), "Number of rounds: 0");

    ASSERT_TRUE(
        drive({"Down", "Down", "Down", "Down", "Enter", "1", "2", "Enter", "Down", "Down", "Enter"},
              playersetup));
    EXPECT_EQ(totalrounds, 12);

    // Seven steps down come back to slot 1; its editor makes a player.
    ASSERT_TRUE(drive({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter", "Esc", "Q"},
                      playersetup));
    ASSERT_NE(person[0], nullptr);
    EXPECT_EQ(person[1], nullptr);
    EXPECT_EQ(screenfont::read(140, 282, 6, 35), "1)   " + std::string(1, person[0]->name[0]));
    EXPECT_EQ(screenfont::read(140, 302, 13, 35), "2)  >>EMPTY<<");
    EXPECT_EQ(screenfont::read(300, 282, 5, 35), "Human");

    // Save row: the roster on disk.
    ASSERT_TRUE(drive({"Up", "Up", "Enter", "Esc"}, playersetup));
    EXPECT_EQ(readfile("players.cfg").substr(0, 14), "PLAYER 0\nNAME ");
}

class Menu : public Screens {
  protected:
    void SetUp() override {
        Screens::SetUp();
        startgame();
    }
};

// Each key list ends on QUIT only when the arrow moved as it should; any
// other entry would wait for keys that never come.
TEST_F(Menu, NavigationWrapsAndCapitalsMove) {
    const Keys cases[] = {
        {"Up", "Enter"},
        {"Up", "Down", "Up", "Space"},
        {"Down", "Down", "Down", "Down", "Down", "Enter"},
        {"+h", "Enter"},
        {"+p", "+p", "+p", "+p", "+p", "+p", "+h", "Enter"},
        {"h", "p", "Up", "Enter"},
    };
    for (const Keys &keys : cases) {
        EXPECT_TRUE(drive(keys, mainmenu)) << keys.size() << " keys from " << keys[0];
    }
}

TEST_F(Menu, PumpkinEyesOnlyForTheWholeWord) {
    pcx::Image title = screens::readpcx("title.pcx");
    const int eye = 487 * 800 + 650;
    ASSERT_NE(title.pixels[eye], 226);
    // Two capital Ps move the arrow down two entries; three ups reach QUIT.
    ASSERT_TRUE(drive({"+p", "+u", "+m", "+p", "+k", "+i", "+n", "+s", "Up", "Up", "Up", "Enter"},
                      mainmenu));
    EXPECT_EQ(getpoint(screenleft() + 650, screentop() + 487), 226);
    EXPECT_EQ(getpoint(screenleft() + 689, screentop() + 480), 226);
    // Pupils one pixel down per entry: QUIT is entry 5.
    EXPECT_EQ(getpoint(screenleft() + 636, screentop() + 486), 216);
    EXPECT_EQ(getpoint(screenleft() + 677, screentop() + 479), 216);
    EXPECT_EQ(getpoint(screenleft() + 636, screentop() + 483), 230);

    resetmenu();
    ASSERT_TRUE(
        drive({"+p", "+u", "+m", "+p", "x", "+k", "+i", "+n", "+s", "Up", "Up", "Up", "Enter"},
              mainmenu));
    EXPECT_EQ(getpoint(screenleft() + 650, screentop() + 487), title.pixels[eye]);
}

// The dots start from row 135 and black out what they rise through.
TEST_F(Menu, HailStartsTheDots) {
    pcx::Image title = screens::readpcx("title.pcx");
    auto changed = [&title] {
        int n = 0;
        for (int y = 2; y < 135; y++)
            for (int x = 0; x < 800; x++) n += getpoint(x, y) != title.pixels[y * 800 + x];
        return n;
    };
    // H moves up to QUIT; the other letters only go into the window.
    ASSERT_TRUE(drive({"+h", "+a", "+x", "+i", "+l", "~3000", "Enter"}, mainmenu));
    EXPECT_EQ(changed(), 0);
    ASSERT_TRUE(drive({"+h", "+a", "+i", "+l", "~3000", "Enter"}, mainmenu));
    EXPECT_GT(changed(), 100);
}

TEST_F(Menu, KeyWrittenIntoTheTitleOnce) {
    pcx::Image title = screens::readpcx("title.pcx");
    struct Case {
        uint8_t low, high;
    } cases[] = {{0, 0}, {0x34, 0x12}};
    for (const Case &c : cases) {
        title.pixels[0] = c.low;
        title.pixels[800] = c.high;
        std::vector<uint8_t> bytes = pcx::encode(title);
        std::string before(bytes.begin(), bytes.end());
        writefile("title.pcx", before);
        resetmenu();
        ASSERT_TRUE(drive({"Up", "Enter"}, mainmenu));
        if (c.low || c.high) {
            EXPECT_EQ(localkey, 0x1234);
            EXPECT_EQ(readfile("title.pcx"), before);
        } else {
            EXPECT_NE(localkey, 0);
            pcx::Image saved = screens::readpcx("title.pcx");
            EXPECT_EQ(saved.pixels[0] | saved.pixels[800] << 8, localkey);
            saved.pixels[0] = saved.pixels[800] = 0;
            EXPECT_EQ(saved.pixels, title.pixels);
        }
        // The key pixels are never seen.
        EXPECT_EQ(getpoint(0, 0), 0);
        EXPECT_EQ(getpoint(0, 1), 0);
    }
}

// The title is found by its name in any case and its key is saved back
// into the same file.
TEST_F(Menu, TitleInCapitalsReadAndKeyedInPlace) {
    pcx::Image title = screens::readpcx("title.pcx");
    std::filesystem::remove("title.pcx");
    for (uint8_t low : {0x34, 0x00}) {
        title.pixels[0] = low;
        title.pixels[800] = low ? 0x12 : 0;
        std::vector<uint8_t> bytes = pcx::encode(title);
        writefile("TITLE.PCX", std::string(bytes.begin(), bytes.end()));
        resetmenu();
        ASSERT_TRUE(drive({"Up", "Enter"}, mainmenu));
        EXPECT_FALSE(std::filesystem::exists("title.pcx"));
        pcx::Image saved = screens::readpcx("TITLE.PCX");
        EXPECT_EQ(saved.pixels[0] | saved.pixels[800] << 8, localkey);
        if (low) {
            EXPECT_EQ(localkey, 0x1234);
        }
        EXPECT_EQ(getpoint(400, 300), title.pixels[300 * 800 + 400]); // drawn
    }
}

// A title that cannot be drawn is never overwritten: the key is for this
// run only.
TEST_F(Menu, UnreadableTitleKeptAsItIs) {
    const std::string whole = readfile("title.pcx");
    const struct Case {
        const char *name;
        std::string bytes; // empty: no file at all
        bool present;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"another format", std::string("\x89PNG\r\n\x1a\n") + garbage(7, 3000), true},
        {"truncated", whole.substr(0, whole.size() / 2), true},
    };
    for (const Case &c : cases) {
        std::filesystem::remove("title.pcx");
        if (c.present) writefile("title.pcx", c.bytes);
        resetmenu();
        ASSERT_TRUE(drive({"Up", "Enter"}, mainmenu)) << c.name;
        EXPECT_NE(localkey, 0) << c.name;
        EXPECT_EQ(std::filesystem::exists("title.pcx"), c.present) << c.name;
        if (c.present) {
            EXPECT_EQ(readfile("title.pcx"), c.bytes) << c.name;
        }
    }
}

// Drawing costs video memory time, so the dots, paced only by their own
// drawing, trickle: pixels taken from the title per virtual second.
TEST_F(Menu, DotsTrickle) {
    pcx::Image title = screens::readpcx("title.pcx");
    const uint64_t start = pc::now();
    ASSERT_TRUE(drive({"+h", "+a", "+i", "+l", "~2000", "Enter"}, mainmenu));
    const double seconds = static_cast<double>(pc::now() - start) / pc::pit_hz;
    int taken = 0;
    for (int y = 2; y < 135; y++)
        for (int x = 0; x < 800; x++) taken += getpoint(x, y) != title.pixels[y * 800 + x];
    EXPECT_GT(taken / seconds, 2000);
    EXPECT_LT(taken / seconds, 8000);
}

class HiRes : public Menu {
  protected:
    void SetUp() override {
        Screens::SetUp();
        writefile("tumblox.cfg", "HIRES\n");
        startgame();
    }
};

TEST_F(HiRes, TitleAndPagesCentredMenuInPlace) {
    ASSERT_EQ(maxx, 1023);
    EXPECT_EQ(screenleft(), 111);
    EXPECT_EQ(screentop(), 83);
    pcx::Image title = screens::readpcx("title.pcx");
    // Into the instructions and back, then quit.
    ASSERT_TRUE(
        drive({"Down", "Down", "Enter", "~300", "Space", "Up", "Up", "Up", "Enter"}, mainmenu));
    for (int y : {20, 60, 140})
        for (int x : {100, 400, 700})
            EXPECT_EQ(getpoint(screenleft() + x, screentop() + y), title.pixels[y * 800 + x])
                << x << "," << y;
    // Menu entries at their 800 x 600 places, in colour 194.
    int menu = 0, shifted = 0;
    for (int y = 250; y < 250 + 18 * 6; y++)
        for (int x = 240; x < 360; x++) {
            menu += getpoint(x, y) == 194;
            shifted += getpoint(x + 111, y + 83) == 194;
        }
    EXPECT_GT(menu, 100);
    EXPECT_EQ(shifted, 0);

    // Left waiting on the instructions: the first special's picture in place.
    EXPECT_FALSE(drive({"Down", "Down", "Enter"}, mainmenu));
    const RasterBlock *icon = shape[40];
    for (int j = 0; j < icon->height; j += 3)
        for (int i = 0; i < icon->width; i += 3)
            EXPECT_EQ(getpoint(screenleft() + 30 + i, screentop() + 284 + j),
                      icon->data[j * icon->width + i]);

    // And on the about box: its background inside, the cleared menu box beside.
    resetmenu();
    EXPECT_FALSE(drive({"Up", "Up", "Enter"}, mainmenu));
    EXPECT_EQ(getpoint(screenleft() + 495, screentop() + 485), 43);
    EXPECT_EQ(getpoint(screenleft() + 515, screentop() + 485), 0);
    EXPECT_EQ(getpoint(screenleft() + 25, screentop() + 485), 0);
}

class Scores : public Menu {
  protected:
    void SetUp() override {
        Menu::SetUp();
        screenfont::install();
        while (scores) {
            HISCORE *next = scores->next;
            freescore(scores);
            scores = next;
        }
        for (int i = 0; i < 35; i++) insertscore(&scores, newscore("p", 1000 - i, 0));
    }
};

TEST_F(Scores, ScrollByTenWithinTheList) {
    struct Case {
        Keys keys;
        const char *top;
    } cases[] = {
        {{"Esc"}, "1) "},
        {{"Down", "Esc"}, "11)"},
        {{"Down", "Down", "Down", "Down", "Esc"}, "35)"},
        {{"Down", "Down", "Down", "Down", "Down", "Esc"}, "35)"},
        {{"Down", "Down", "Down", "Down", "Down", "Up", "Esc"}, "25)"},
        {{"Up", "Enter"}, "1) "},
        {{"Down", "Up", "Up", "x", "Space"}, "1) "},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(drive(c.keys, showscores));
        EXPECT_EQ(screenfont::read(20, 270, 3, 210), c.top) << c.keys.size();
        // With the last entry on top the lines below it are blank.
        if (c.top == std::string("35)")) {
            EXPECT_EQ(screenfont::read(20, 270 + 16, 50, 210), std::string(50, ' '));
        }
    }
}

// Scores that could not be saved: one line over the heading names the
// folder, its start cut to fit the menu's box; none while they are saved.
TEST_F(Scores, ALineSaysWhereTheScoresCouldNotBeSaved) {
    const std::string said = "The scores could not be saved in ";
    const std::string deep = "/srv/" + std::string(30, 'd') + "/home/tumblox";
    const struct Case {
        std::string folder, line;
    } cases[] = {
        {"", ""},
        {"/home/ann/tumblox", said + "/home/ann/tumblox"},
        {deep.substr(0, 27), said + deep.substr(0, 27)}, // just fits
        {deep.substr(0, 28), said + "..." + deep.substr(4, 24)},
        {deep, said + "..." + deep.substr(deep.size() - 24)},
    };
    for (const Case &c : cases) {
        unsavedscores = c.folder;
        ASSERT_TRUE(drive({"Esc"}, showscores));
        // Nothing after the line's end.
        EXPECT_EQ(screenfont::read(20, 192, 60, 35), c.line + std::string(60 - c.line.size(), '\0'))
            << c.folder;
        EXPECT_EQ(screenfont::read(20, 222, 13, 210), "-HIGH SCORES-");
        fillscreen(0);
    }
    unsavedscores.clear();
}

} // namespace
