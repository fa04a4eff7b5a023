// The window host on SDL's off-screen video driver: what the window shows,
// the keys it feeds, and closing it.
#ifdef TUMBLOX_HAVE_SDL
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "host/sdl/window.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// The window host on a clock the test moves by hand.
struct TestHost : sdl::Host {
    using sdl::Host::Host;
    Clock::time_point now = Clock::now();
    Clock::time_point wall_now() override { return now; }
};

class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        pc::reset();
        host = std::make_unique<TestHost>(sdl::WindowOptions{});
    }
    void TearDown() override {
        host.reset();
        pc::reset();
    }
    // What the window shows at (x, y), as 0xRRGGBB.
    uint32_t pixel(int x, int y) {
        SDL_Surface *s = SDL_GetWindowSurface(host->window());
        uint32_t p = static_cast<uint32_t *>(s->pixels)[y * s->pitch / 4 + x];
        uint8_t r, g, b;
        SDL_GetRGB(p, s->format, &r, &g, &b);
        return static_cast<uint32_t>(r << 16 | g << 8 | b);
    }
    void present() {
        int y1, y2;
        if (pc::vga_take_dirty(&y1, &y2)) host->present(y1, y2);
    }
    void key(SDL_Scancode code, bool down, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    // The keys that reached the BIOS after the pushed events were taken.
    std::string typed() {
        host->poll_input();
        for (int i = 0; i < 100; ++i) pc::idle();
        std::string s;
        while (kbhit()) s += static_cast<char>(getch());
        return s;
    }
    void run_ms(uint64_t ms) {
        uint64_t end = pc::now() + pc::pit_hz * ms / 1000;
        while (pc::now() < end) pc::idle();
    }
    // A present a display refresh or more after the last.
    void present_later() {
        host->now += std::chrono::milliseconds(50);
        present();
    }
    std::unique_ptr<TestHost> host;
};

TEST_F(SdlWindow, TextScreenFillsTheWindowInItsColours) {
    pc::vga_text()[0] = 0x4F00 | 'A';  // white on red
    pc::vga_text()[79] = 0x1E00 | ' '; // yellow on blue
    present();
    EXPECT_EQ(pixel(0, 0), 0xAA0000u);     // cell (0, 0): top line is background
    EXPECT_EQ(pixel(799, 0), 0x0000AAu);   // cell (79, 0) reaches the right edge
    EXPECT_EQ(pixel(400, 599), 0x000000u); // the bottom row, black
    int ink = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 10; ++x) ink += pixel(x, y) == 0xFFFFFFu;
    EXPECT_GT(ink, 20); // the letter, scaled 1.25 x 1.5
}

TEST_F(SdlWindow, OnlyChangedRowsAreRedrawnAndAResizeLetterboxes) {
    pc::vga_set_mode(pc::VideoMode::Svga800);
    present();
    pc::Framebuffer fb = pc::vga_framebuffer();
    fb.pixels[10 * 800 + 5] = 15;
    fb.pixels[500 * 800 + 5] = 15;
    pc::vga_touch(10, 10); // row 500 changed behind the screen's back
    present_later();
    EXPECT_EQ(pixel(5, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(5, 500), 0x000000u);
    pc::vga_touch(500, 500);
    present_later();
    EXPECT_EQ(pixel(5, 500), 0xFFFFFFu);

    SDL_SetWindowSize(host->window(), 1000, 600);
    host->poll_input();
    EXPECT_EQ(pixel(99, 10), 0x000000u); // the bar
    EXPECT_EQ(pixel(105, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(105, 500), 0xFFFFFFu); // all of it, scaled into place
}

TEST_F(SdlWindow, AtMostOnePicturePerDisplayRefresh) {
    pc::vga_set_mode(pc::VideoMode::Svga800);
    present();
    pc::Framebuffer fb = pc::vga_framebuffer();
    fb.pixels[10 * 800 + 5] = 15;
    pc::vga_touch(10, 10);
    present(); // a millisecond or so after the last: held back
    EXPECT_EQ(pixel(5, 10), 0x000000u);
    fb.pixels[20 * 800 + 5] = 15;
    pc::vga_touch(20, 20);
    present(); // still held back; joins the band waiting
    host->now += std::chrono::milliseconds(2);
    host->poll_input();
    EXPECT_EQ(pixel(5, 10), 0x000000u);
    host->now += std::chrono::milliseconds(20); // the next refresh has come
    host->poll_input();
    EXPECT_EQ(pixel(5, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(5, 20), 0xFFFFFFu);
}

TEST_F(SdlWindow, KeysHeldReleasedAndIgnored) {
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_A, false);
    EXPECT_EQ(typed(), "a");

    // the window's own key repeat is not passed on
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.scancode = SDL_SCANCODE_B;
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    EXPECT_EQ(typed(), "");

    // Alt+Enter is the window's; the Alt itself still reaches the PC
    key(SDL_SCANCODE_LALT, true);
    key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    key(SDL_SCANCODE_LALT, false);
    EXPECT_EQ(typed(), "");

    // a Shift held when the window loses the keyboard is let go
    key(SDL_SCANCODE_LSHIFT, true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    key(SDL_SCANCODE_C, true);
    key(SDL_SCANCODE_C, false);
    EXPECT_EQ(typed(), "c");
}

TEST_F(SdlWindow, KeysAreFedWhileTheProgramSleeps) {
    pc::set_pacing(pc::Pacing::FreeRunning);
    run_ms(2); // past the service at start; the next is 14 ms away
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_A, false);
    host->sleep_until(pc::Host::Clock::now());
    run_ms(5);
    ASSERT_TRUE(kbhit());
    EXPECT_EQ(getch(), 'a');
}

TEST_F(SdlWindow, HeldKeysRepeatAsForAGameUnlessAsked) {
    struct Case {
        pc::KeyRepeat keyboard;
        int keys; // in 400 ms held
    };
    for (Case c : {Case{pc::KeyRepeat::Game, 1 + 5}, Case{pc::KeyRepeat::Pc, 1}}) {
        host.reset();
        pc::reset();
        host = std::make_unique<TestHost>(sdl::WindowOptions{false, 1, c.keyboard});
        pc::set_pacing(pc::Pacing::FreeRunning);
        key(SDL_SCANCODE_A, true);
        host->poll_input();
        run_ms(400);
        int n = 0;
        while (kbhit()) n += getch() == 'a';
        EXPECT_EQ(n, c.keys);
    }
}

TEST_F(SdlWindow, ClosingTheWindowEndsTheRunWithCodeZero) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    try {
        host->poll_input();
        FAIL() << "the run goes on";
    } catch (const pc::Exit &e) {
        EXPECT_EQ(e.code, 0);
    }
    // The program's own shutdown then runs on: the host stays quiet.
    EXPECT_TRUE(host->closed());
    SDL_PushEvent(&quit);
    EXPECT_NO_THROW(host->poll_input());
}

} // namespace
#endif
