#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/timer.h"
#include "engine/records.h"
#include "frontend/config.h"
#include "frontend/hiscore.h"
#include "frontend/setup.h"
#include "io/frameclock.h"
#include "io/text.h"
#include "kit/kit.h"
#include "kit/pcx.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "scratchdir.h"

namespace {

// Sheet cell n is filled with colour n + 1, so every block shows its cell.
constexpr int cells_wide = 20, cells_high = 12;
uint8_t cellcolour(int n) {
    return static_cast<uint8_t>(n + 1);
}

class Setup : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        fresh();
        pcx::Image sheet;
        sheet.width = cells_wide * block_width;
        sheet.height = cells_high * block_height;
        for (int y = 0; y < sheet.height; y++)
            for (int x = 0; x < sheet.width; x++)
                sheet.pixels.push_back(cellcolour(y / block_height * cells_wide + x / block_width));
        std::vector<uint8_t> bytes = pcx::encode(sheet);
        writefile("res800.pcx", std::string(bytes.begin(), bytes.end()));
    }
    void TearDown() override {
        fresh();
        ScratchDir::TearDown();
    }
    // Power-on state for another run of setup; what an earlier run built
    // is given back.
    static void fresh() {
        freepictures();
        while (scores) {
            HISCORE *next = scores->next;
            freescore(scores);
            scores = next;
        }
        pc::reset();
        kit::reset();
        resetrecords();
        resetconfig();
        resettimer();
        resetframeclock();
    }
    // Runs setup with `config`; the key that readconfig waits for is typed
    // first. Returns the exit code when it ends the program, else -1.
    int run(const std::string &config = "PCSOUND\n") {
        writefile("tumblox.cfg", config);
        pc::feed_keyboard(0x1C);
        pc::feed_keyboard(0x9C);
        testing::internal::CaptureStdout();
        int code = -1;
        try {
            setup();
        } catch (const pc::Exit &e) {
            code = e.code;
        }
        printed = testing::internal::GetCapturedStdout();
        return code;
    }
    std::string printed;
};

TEST_F(Setup, PaletteCubeGreyRampAndGreyTable) {
    ASSERT_EQ(run(), -1) << printed;
    const int level[6] = {0, 12, 25, 37, 50, 63};
    for (int b = 0; b < 6; b++)
        for (int g = 0; g < 6; g++)
            for (int r = 0; r < 6; r++) {
                const RGB &c = palette[r + 6 * g + 36 * b];
                EXPECT_EQ(c.r, level[r]);
                EXPECT_EQ(c.g, level[g]);
                EXPECT_EQ(c.b, level[b]);
            }
    for (int i = 0; i < 16; i++) {
        int grey = 42 * i / 10; // floor(4.2 i)
        EXPECT_EQ(palette[216 + i].r, grey) << i;
        EXPECT_EQ(palette[216 + i].b, grey) << i;
        EXPECT_EQ(bwfade[216 + i], 216 + i / 3) << i;
    }
    for (int i = 232; i < 256; i++) {
        EXPECT_EQ(palette[i].r + palette[i].g + palette[i].b, 0) << i;
        EXPECT_EQ(bwfade[i], i);
    }
    // grey = floor((0.2 r + 0.5 g + 0.3 b) * 1.2) + 216
    EXPECT_EQ(bwfade[0], 216);
    EXPECT_EQ(bwfade[5], 217);                  // red 5: 1.2
    EXPECT_EQ(bwfade[6 * 5], 219);              // green 5: 3.0
    EXPECT_EQ(bwfade[36 * 5], 217);             // blue 5: 1.8
    EXPECT_EQ(bwfade[215], 222);                // white: 6.0
    EXPECT_EQ(bwfade[3 + 6 * 4 + 36 * 1], 219); // (0.6 + 2.0 + 0.3) * 1.2 = 3.48

    // The finished palette is in the DAC, the screen cleared to colour 0.
    const uint8_t *dac = pc::vga_dac();
    for (int i : {0, 43, 215, 222})
        EXPECT_EQ(dac[i * 3] | dac[i * 3 + 1] << 8 | dac[i * 3 + 2] << 16,
                  palette[i].r | palette[i].g << 8 | palette[i].b << 16)
            << i;
    pc::Framebuffer fb = pc::vga_framebuffer();
    EXPECT_EQ(fb.pixels[0], 0);
    EXPECT_EQ(fb.pixels[fb.width * 300 + 400], 0);
}

TEST_F(Setup, SpritesComeFromTheirSheetCellsAtEitherResolution) {
    for (const char *config : {"PCSOUND\n", "PCSOUND\nHIRES\n"}) {
        fresh();
        ASSERT_EQ(run(config), -1) << printed;
        EXPECT_EQ(pc::vga_framebuffer().width,
                  std::string(config).find("HIRES") != std::string::npos ? 1024 : 800);
        for (int n : {0, 1, 16, 40, 53, 61, 200, 202, 211}) {
            ASSERT_NE(shape[n], nullptr);
            EXPECT_EQ(shape[n]->width, block_width);
            EXPECT_EQ(shape[n]->height, block_height);
            EXPECT_EQ(shape[n]->data[0], cellcolour(n)) << config << " cell " << n;
            EXPECT_EQ(shape[n]->data[block_width * block_height - 1], cellcolour(n));
        }
        for (int n : {17, 20, 39, 62, 100, 199, 212, 255}) EXPECT_EQ(shape[n], shape[0]) << n;
        ASSERT_NE(dummy[0], nullptr);
    }
}

TEST_F(Setup, BackgroundsZeroToNineFromRowsFourAndFiveTheRestFromSixAndSeven) {
    ASSERT_EQ(run(), -1) << printed;
    ASSERT_EQ(numbackgrounds, 18);
    for (int i = 0; i < numbackgrounds; i++) {
        ASSERT_NE(bgrnd[i], nullptr);
        int toprow = i < 10 ? 4 : 6;
        int left = 2 * (i % 10);
        for (int column = 0; column < 2; column++)
            for (int row = 0; row < 2; row++) {
                int cell = (toprow + row) * cells_wide + left + column;
                EXPECT_EQ(bgrnd[i]->b[column][row]->data[0], cellcolour(cell))
                    << "background " << i << " tile " << column << "," << row;
            }
    }
    EXPECT_EQ(bgrnd[18], nullptr);
}

// The speed test puts 120 blocks of 9 x 6 pixels down the left edge: it
// measures the video memory's cost, 6480 pixels and seven window moves,
// and finds this machine fast.
TEST_F(Setup, SpeedTestMeasuresVideoMemory) {
    ASSERT_EQ(run(), -1) << printed;
    EXPECT_EQ(slowcomputer, 0);
    const double ns = 6480 * pc::vga_pixel_ns + 7 * pc::vga_bank_ns;
    const int ticks = speedtest();
    EXPECT_GE(ticks, static_cast<int>(ns * pc::pit_hz / 1e9));
    EXPECT_LE(ticks, static_cast<int>((ns + pc::vga_bank_ns) * pc::pit_hz / 1e9) + 20);
}

TEST_F(Setup, SlowWhenTheAverageCountIsAbove4500) {
    EXPECT_EQ(isslow(4500 * 5), 0);
    EXPECT_EQ(isslow(4500 * 5 + 4), 0); // still 4500 on average
    EXPECT_EQ(isslow(4500 * 5 + 5), 1);
    EXPECT_EQ(isslow(0), 0);
}

// The text screen as the notice leaves it, lines from column 1.
TEST_F(Setup, HighScoreNoticeLinesStartInColumnOne) {
    pc::feed_keyboard(0x1C); // the notice's key
    pc::feed_keyboard(0x9C);
    ASSERT_EQ(run("PCSOUND\nSTARTSPEED 50\n"), -1) << printed;
    const char *const rows[] = {
        "Notice:",
        "",
        "High scores have been deactivated because you have altered game play",
        "options in TUMBLOX.CFG.  If you want to play with high scores enabled,",
        "you need to comment out any game play option settings.",
        "",
        "Please press any key to continue...",
    };
    for (int row = 0; row < 7; row++) {
        std::string line;
        for (int x = 0; x < pc::text_columns; x++)
            line += static_cast<char>(pc::vga_text()[row * pc::text_columns + x] & 0xFF);
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), rows[row]) << row;
    }
}

TEST_F(Setup, SheetFoundByItsNameInAnyCase) {
    std::filesystem::rename("res800.pcx", "RES800.PCX");
    ASSERT_EQ(run(), -1) << printed;
    EXPECT_EQ(shape[5]->data[0], cellcolour(5));
}

TEST_F(Setup, MissingSheetAndFontAreTolerated) {
    std::remove("res800.pcx");
    ASSERT_EQ(run(), -1) << printed;
    EXPECT_EQ(shape[5]->data[0], 0); // cut from the blank screen
}

// Text is drawn in the font installed in the kit: the font file's when it
// is whole and its cell size fits the format, else the built-in one.
TEST_F(Setup, FontFileInstalledOnlyWhenWholeAndSound) {
    Font good{};
    good.width = 6;
    good.height = 10;
    std::memset(good.data + 16 * 'A', 0xFC, 16);
    std::string whole(reinterpret_cast<const char *>(&good), sizeof good);
    std::string zerowidth = whole;
    zerowidth[0] = 0;
    std::string toohigh = whole;
    toohigh[1] = 17;
    struct Case {
        const char *name;
        std::string file; // empty: no file
        int width, height;
    } cases[] = {
        {"missing", "", 8, 16},
        {"whole", whole, 6, 10},
        {"short", whole.substr(0, 2000), 8, 16},
        {"zero width", zerowidth, 8, 16},
        {"taller than a glyph", toohigh, 8, 16},
    };
    for (const Case &c : cases) {
        fresh();
        std::remove("tumblox.fon");
        if (!c.file.empty()) writefile("tumblox.fon", c.file);
        ASSERT_EQ(run(), -1) << printed;
        int w = 0, h = 0;
        fontgetinfo(&w, &h);
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;

        // print draws the installed font's 'A' with ink.
        fillpage(0);
        print(1, 15, 0, 0, "A");
        int ink = 0;
        for (int y = 0; y < 18; y++)
            for (int x = 0; x < 8; x++) ink += getpoint(x, y) == 15;
        EXPECT_GT(ink, 0) << c.name;
        if (c.width == 6) {
            EXPECT_EQ(ink, 6 * 10) << c.name;
        }
    }
}

// Raising the heap limit step by step meets every out-of-memory exit in
// the order setup allocates, each with exit code 1, the text screen back
// and the timer given back.
TEST_F(Setup, EveryOutOfMemoryExitInTurn) {
    std::vector<std::string> met;
    for (uint32_t limit = 0; limit < 200000; limit += 400) {
        fresh();
        isr_t bios_timer = getvect(8);
        pc::set_heap_limit(limit);
        int code = run();
        if (code == -1) break;
        ASSERT_EQ(code, 1) << "limit " << limit << ": " << printed;
        EXPECT_EQ(pc::vga_mode(), pc::VideoMode::Text) << limit;
        EXPECT_EQ(getvect(8), bios_timer) << limit;
        std::size_t at = printed.rfind("of memory");
        ASSERT_NE(at, std::string::npos) << "limit " << limit << ": " << printed;
        std::string message = printed.substr(printed.rfind('\n', at) + 1);
        if (met.empty() || met.back() != message) met.push_back(message);
    }
    std::vector<std::string> expected = {"Out of memory.\n", "OUT of memory.\n",
                                         "OUT of memory. (special sprites)\n",
                                         "OUT of memory. (Backgrounds)\n", "OUT of memory.\n"};
    EXPECT_EQ(met, expected);
}

} // namespace
