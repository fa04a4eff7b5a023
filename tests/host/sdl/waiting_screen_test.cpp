// The screen before a network game on SDL's off-screen video driver: what
// it shows, when it draws, and what the keys answer.
#ifdef TUMBLOX_HAVE_SDL
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/waiting_screen.h"
#include "kit/pcx.h"

namespace {

using Answer = sdl::WaitingScreen::Answer;

// An 800 x 600 picture of one colour, 0x123456, in entry 1.
std::vector<uint8_t> plain_picture() {
    pcx::Image image;
    image.width = 800;
    image.height = 600;
    image.pixels.assign(800 * 600, 1);
    // The palette holds three bytes an entry, red, green and blue, so entry 1 starts at index 3.
    image.palette[3] = 0x12;
    image.palette[4] = 0x34;
    image.palette[5] = 0x56;
    return pcx::encode(image);
}

// Each test calls open() before anything else, since the other helpers use the screen it creates.
// After that show() runs the screen once, and pixel() and scribble() work directly on the window's
// surface to find out what was drawn.
class SdlWaitingScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL reads these when it starts its video and audio, so they have to be set before
        // open(). The last argument replaces a driver already named in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void open(std::vector<uint8_t> picture) {
        screen = std::make_unique<sdl::WaitingScreen>(1, false, "network game", std::move(picture),
                                                      "Enter starts, Esc cancels");
    }
    // What the window shows at (x, y), as 0xRRGGBB.
    uint32_t pixel(int x, int y) {
        // Fetched anew on each call, because SDL invalidates a window's surface when the window is
        // resized.
        SDL_Surface *s = SDL_GetWindowSurface(screen->window());
        // The pitch is the length of a row in bytes and may include padding, so the row offset
        // comes from it and not from the width. The division by 4 relies on pixels of 32 bits.
        uint32_t p = static_cast<uint32_t *>(s->pixels)[y * s->pitch / 4 + x];
        uint8_t r, g, b;
        SDL_GetRGB(p, s->format, &r, &g, &b);
        return static_cast<uint32_t>(r << 16 | g << 8 | b);
    }
    // Leaves a mark of colour 0x010203 that any later drawing paints over, so a mark that survives
    // show() proves that nothing was drawn.
    void scribble(int x, int y) {
        SDL_Surface *s = SDL_GetWindowSurface(screen->window());
        static_cast<uint32_t *>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGB(s->format, 1, 2, 3);
    }
    // With the default of 0 ms the call handles what is pending and returns without waiting. The
    // rows come from the member below, so a test changes the text by editing that.
    Answer show(bool can_start = true, int ms = 0) {
        return screen->show("Waiting for players", lines, can_start, ms);
    }
    std::unique_ptr<sdl::WaitingScreen> screen;
    std::vector<std::string> lines{"1  You"};
};

TEST_F(SdlWaitingScreen, ThePictureInItsOwnColoursOrAPlainScreen) {
    open(plain_picture());
    show();
    EXPECT_EQ(pixel(0, 0), 0x123456u);
    EXPECT_EQ(pixel(799, 599), 0x123456u);
    // Destroyed first, because open() builds the new screen before its assignment releases the old
    // one, and the two would exist side by side.
    screen.reset();
    // These bytes are no PCX picture. The screen has to open all the same, with black in its
    // place.
    open({1, 2, 3});
    show();
    EXPECT_EQ(pixel(0, 0), 0x000000u);
    EXPECT_EQ(pixel(799, 599), 0x000000u);
}

TEST_F(SdlWaitingScreen, DrawsOnlyWhatChangedOrWhenTheWindowAsks) {
    open(plain_picture());
    show();
    scribble(5, 5);
    show();
    EXPECT_EQ(pixel(5, 5), 0x010203u); // nothing new: not drawn again
    // One more row of text repaints the picture as well, even at (5, 5), far from the middle.
    lines.push_back("2  Dino");
    show();
    EXPECT_EQ(pixel(5, 5), 0x123456u);

    scribble(5, 5);
    // The picture stays 800 wide, so (1000 - 800) / 2 = 100 columns of bar remain on each side and
    // it covers columns 100 to 899.
    SDL_SetWindowSize(screen->window(), 1000, 600);
    show();
    EXPECT_EQ(pixel(99, 5), 0x000000u); // the bar
    EXPECT_EQ(pixel(105, 5), 0x123456u);
    EXPECT_EQ(pixel(899, 595), 0x123456u);
    EXPECT_EQ(pixel(900, 595), 0x000000u);
}

// Only a fresh press of Enter starts: a repeat from a key still held down, or its release, does
// not. Esc cancels even while starting is not allowed.
TEST_F(SdlWaitingScreen, EnterStartsWhenItMayEscOrClosingCancels) {
    struct Case {
        const char *what;
        Uint32 type;
        SDL_Scancode code;
        Uint16 mod;
        Uint8 repeat;
        bool can_start;
        Answer answer;
    };
    const Case cases[] = {
        {"Enter", SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0, 0, true, Answer::Start},
        {"keypad Enter", SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, 0, 0, true, Answer::Start},
        {"Enter too soon", SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0, 0, false, Answer::Wait},
        {"Enter let go", SDL_KEYUP, SDL_SCANCODE_RETURN, 0, 0, true, Answer::Wait},
        {"Enter repeated", SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0, 1, true, Answer::Wait},
        {"Esc", SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 0, 0, false, Answer::Cancel},
        {"another key", SDL_KEYDOWN, SDL_SCANCODE_SPACE, 0, 0, true, Answer::Wait},
        {"closed", SDL_QUIT, SDL_SCANCODE_UNKNOWN, 0, 0, true, Answer::Cancel},
    };
    open({});
    for (const Case &c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.key.keysym.scancode = c.code;
        e.key.keysym.mod = c.mod;
        e.key.repeat = c.repeat;
        SDL_PushEvent(&e);
        EXPECT_EQ(show(c.can_start), c.answer) << c.what;
        // One screen serves all the cases, so an event left in the queue, or an answer remembered,
        // would spoil the next one.
        EXPECT_EQ(show(c.can_start), Answer::Wait) << c.what << ": the event is gone";
    }
}

TEST_F(SdlWaitingScreen, AltEnterTurnsFullScreenAndStartsNothing) {
    open({});
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    // The modifier is all that differs from the Enter that starts a game, and can_start is true
    // here, so it has to be checked before Enter counts as a start.
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    EXPECT_EQ(show(), Answer::Wait);
    EXPECT_TRUE(SDL_GetWindowFlags(screen->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(SdlWaitingScreen, WaitsAsLongAsAskedAndNoLonger) {
    open({});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(show(true, 150), Answer::Wait);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(150));
    // The upper bound leaves 250 ms for a busy machine to wake the test late.
    EXPECT_LT(took, std::chrono::milliseconds(400));
}

} // namespace
#endif
