// One headless run: scripted keys at their times, the time limit, exit
// codes and the screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/common/failure.h"
#include "host/common/script.h"
#include "host/headless/run.h"
#include "kit/pcx.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// path is returned. A second call with the same name replaces the file.
std::string write_temp(const std::string &name, const std::string &text) {
    std::string path = testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// Filled by key_reader, which has no other way to hand its keys back; it clears the list itself,
// so each run starts empty.
std::vector<std::pair<int, uint64_t>> keys; // getch result, ms

// Reads keys through the BIOS and ends on Esc with the number of keys.
void key_reader() {
    keys.clear();
    for (;;) {
        // An arrow key takes two calls, first 0 and then its scan code, and so makes two entries.
        int k = getch();
        keys.emplace_back(k, pc::now() * 1000 / pc::pit_hz);
        // dosexit ends the program, so the loop needs no other way out, and the count becomes the
        // result of the run.
        if (k == 27) dosexit(static_cast<int>(keys.size()));
    }
}

// Never ends by itself, so a run of it shows what stops a program from outside. The idle calls let
// virtual time pass.
void wait_forever() {
    for (;;) pc::idle();
}

void draw_and_return() {
    pc::vga_set_mode(pc::VideoMode::Svga800);
    // Row 10, column 20 of a picture 800 wide, in colour 5; the screenshot test looks for it at
    // the same index.
    pc::vga_framebuffer().pixels[800 * 10 + 20] = 5;
    outportb(0x3C8, 5);
    // After the colour's number, the palette port takes red, green and blue in turn, each from 0
    // to 63.
    for (uint8_t v : {63, 0, 21}) outportb(0x3C9, v);
}

// The same, then back to the text mode and its own palette.
void draw_and_leave_graphics() {
    draw_and_return();
    pc::vga_set_mode(pc::VideoMode::Text);
}

uint32_t seen_time;
void read_calendar() {
    seen_time = dostime();
}

// Adds the program's name, which the parser expects first. An error is reported but doesn't stop
// the test, so the caller's checks still run.
common::Options parse(std::vector<const char *> args) {
    args.insert(args.begin(), "tumblox");
    Parsed p = parse_args(static_cast<int>(args.size()), args.data());
    EXPECT_EQ(p.error, "");
    return p.options;
}

// The counterpart of parse for lines that should fail: it returns the parser's message, empty when
// the line is accepted.
std::string refusal(std::vector<const char *> args) {
    args.insert(args.begin(), "tumblox");
    return parse_args(static_cast<int>(args.size()), args.data()).error;
}

TEST(CommandLine, OptionsAndErrors) {
    common::Options o = parse({"--headless", "--script", "k.txt", "--seed", "42", "--max-seconds",
                               "2.5", "--screenshot", "s.pcx"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "k.txt");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.max_seconds, 2.5);
    EXPECT_EQ(o.screenshot, "s.pcx");
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_EQ(parse({}).keyboard, std::nullopt);
    EXPECT_EQ(parse({"--keyboard", "game"}).keyboard, pc::KeyRepeat::Game);
    EXPECT_EQ(parse({"--keyboard", "pc"}).keyboard, pc::KeyRepeat::Pc);
    o = parse({"--nosound", "--nomusic", "--data", "/d", "--home", "/h", "--replay", "r.tbx",
               "--record", "k.tbx"});
    EXPECT_TRUE(o.nosound);
    EXPECT_TRUE(o.nomusic);
    EXPECT_EQ(o.data, "/d");
    EXPECT_EQ(o.home, "/h");
    EXPECT_EQ(o.replay, "r.tbx");
    EXPECT_EQ(o.record, "k.tbx");
    // Network play: the host's port may be left out, --as comes again.
    EXPECT_EQ(parse({"--host", "--expect", "1"}).host_port, 7777);
    // An option after --host is not taken for its port.
    EXPECT_EQ(parse({"--host", "--headless", "--expect", "1"}).host_port, 7777);
    // Settings that --net-sim leaves out stay 0, so only the third value, the loss, is set.
    o = parse({"--host", "9000", "--expect", "2", "--delay", "40", "--net-sim", "loss=5"});
    EXPECT_EQ(o.host_port, 9000);
    EXPECT_EQ(o.expect, 2u);
    EXPECT_EQ(o.delay, 40u);
    EXPECT_EQ(o.net_sim, (common::NetSim{0, 0, 5}));
    o = parse({"--join", "pc2:7000", "--as", "Ann", "--as", "Bob"});
    EXPECT_EQ(o.join, (common::NetAddress{"pc2", 7000}));
    EXPECT_EQ(o.as, (std::vector<std::string>{"Ann", "Bob"}));

    // Values out of range or not numbers, options without their value, and options that don't go
    // together: two roles at once, a player's name without --join, a seed for a game that is
    // joined or replayed, a capture rate without a capture.
    const std::vector<std::vector<const char *>> bad = {
        {"tumblox", "--host", "0"},
        {"tumblox", "--host", "70000"},
        {"tumblox", "--host", "--join", "x"},
        {"tumblox", "--join", "x", "--watch", "x"},
        {"tumblox", "--as", "Ann"},
        {"tumblox", "--watch", "x", "--as", "Ann"},
        {"tumblox", "--expect", "2"},
        {"tumblox", "--join", "x", "--delay", "20"},
        {"tumblox", "--join", "x", "--seed", "3"},
        {"tumblox", "--join", "x", "--max-seconds", "3"},
        {"tumblox", "--host", "--replay", "r.tbx"},
        {"tumblox", "--net-sim", "loss=5"},
        {"tumblox", "--seed"},
        {"tumblox", "--seed", "-1"},
        {"tumblox", "--seed", "99999999999"},
        {"tumblox", "--max-seconds", "soon"},
        {"tumblox", "--max-seconds", "-3"},
        {"tumblox", "--frobnicate"},
        {"tumblox", "--script"},
        {"tumblox", "--keyboard", "fast"},
        {"tumblox", "--replay", "r.tbx", "--seed", "3"},
        {"tumblox", "--replay", "r.tbx", "--script", "k.txt"},
        {"tumblox", "--home"},
        {"tumblox", "--wav-rate", "48000"},
        {"tumblox", "--wav", "a.wav", "--wav-rate", "7999"},
        {"tumblox", "--wav", "a.wav", "--wav-rate", "96001"},
    };
    // An empty value is no value, whatever the option.
    for (const char *option : {"--script", "--screenshot", "--seed", "--max-seconds", "--match",
                               "--rounds", "--scale", "--sound-card", "--wav", "--keyboard",
                               "--tune", "--rate", "--data", "--home", "--replay", "--record"}) {
        // The value is there but empty, which differs from a missing last argument, as in the
        // "--seed" case above.
        const char *args[] = {"tumblox", option, ""};
        EXPECT_EQ(parse_args(3, args).error, std::string(option) + " needs a value");
    }
    for (const auto &args : bad)
        EXPECT_NE(parse_args(static_cast<int>(args.size()), args.data()).error, "") << args[1];
}

// Where a network game is: a host and a port (the default when left out).
TEST(CommandLine, NetworkAddresses) {
    // The last colon separates the port, so "a:b:65535" has the host "a:b"; an address in brackets
    // keeps them.
    EXPECT_EQ(parse({"--join", "pc2"}).join, (common::NetAddress{"pc2", common::default_net_port}));
    EXPECT_EQ(parse({"--watch", "[::1]:1"}).watch, (common::NetAddress{"[::1]", 1}));
    EXPECT_EQ(parse({"--join", "a:b:65535"}).join, (common::NetAddress{"a:b", 65535}));
    // The port must be plain digits: a sign is refused even where the number would be in range.
    const std::pair<const char *, const char *> bad[] = {
        {":7000", "--join needs a host name or address"},
        {"pc2:", "--join needs a port from 1 to 65535 after the colon"},
        {"pc2:0", "--join needs a port from 1 to 65535 after the colon"},
        {"pc2:65536", "--join needs a port from 1 to 65535 after the colon"},
        {"pc2:+1", "--join needs a port from 1 to 65535 after the colon"},
    };
    for (const auto &[address, error] : bad) EXPECT_EQ(refusal({"--join", address}), error);
}

// --net-sim: each setting at most once, whole numbers within bounds.
TEST(CommandLine, SimulatedNetwork) {
    struct Case {
        const char *text;
        common::NetSim sim;
    };
    // The settings come in any order, and their upper bounds are included: 10000 for delay and
    // jitter, 90 for loss. Leading zeros are harmless, so 007 is 7.
    for (const Case &c :
         {Case{"delay=80,jitter=20,loss=5", {80, 20, 5}},
          Case{"loss=90,delay=10000", {10000, 0, 90}}, Case{"jitter=10000", {0, 10000, 0}},
          Case{"delay=0", {0, 0, 0}}, Case{"loss=007", {0, 0, 7}}})
        EXPECT_EQ(parse({"--join", "x", "--net-sim", c.text}).net_sim, c.sim) << c.text;
    struct Bad {
        const char *text, *named;
    };
    // The message must quote the piece at fault. The longest number is only looked for by its
    // start, "delay=9999", so the message may shorten it.
    for (const Bad &b :
         {Bad{"delay=1,", "empty"}, Bad{",loss=1", "empty"}, Bad{"delay=1,,loss=1", "empty"},
          Bad{"speed=3", "speed"}, Bad{"Delay=3", "Delay"}, Bad{"delay", "delay"},
          Bad{"delay=", "delay="}, Bad{"delay=-1", "delay=-1"}, Bad{"delay=+1", "delay=+1"},
          Bad{"loss=5%", "loss=5%"}, Bad{"jitter= 1", "jitter= 1"}, Bad{"delay=1.5", "delay=1.5"},
          Bad{"delay=99999999999", "delay=9999"}, Bad{"delay=10001", "delay=10001"},
          Bad{"jitter=10001", "jitter=10001"}, Bad{"loss=91", "loss=91"},
          Bad{"loss=1,loss=2", "given twice"}}) {
        const std::string error = refusal({"--join", "x", "--net-sim", b.text});
        EXPECT_TRUE(error.starts_with("--net-sim ")) << b.text << ": " << error;
        EXPECT_NE(error.find(b.named), std::string::npos) << b.text << ": " << error;
    }
}

// A host without a window cannot be told to start: it needs the number of
// machines it waits for. Without a display every run is headless.
TEST(CommandLine, AHeadlessHostNeedsExpect) {
    // The last argument says that there is a display, so --host alone opens a window and needs no
    // --expect.
    const char *window_host[] = {"tumblox", "--host"};
    EXPECT_FALSE(common::parse_command_line(2, window_host, true).headless);
    EXPECT_TRUE(common::parse_command_line(2, window_host, true).host_port);
    for (const auto &args : std::vector<std::vector<const char *>>{
             {"--host"}, {"--host", "--headless"}, {"--host", "--script", "k.txt"}})
        EXPECT_EQ(refusal(args), "--host runs headless only with --expect N") << args.back();
    // A time limit makes the run headless even with a display, so this host needs --expect as
    // well.
    const char *told[] = {"tumblox", "--host", "--max-seconds", "3"};
    EXPECT_THROW(common::parse_command_line(4, told, true), common::CommandLineError);
    // No --headless here: parse goes through parse_args, which takes the run as one without a
    // display.
    EXPECT_TRUE(parse({"--host", "--expect", "2"}).headless);
}

// The help gives the default port the parser takes.
TEST(CommandLine, TheHelpNamesTheDefaultPort) {
    // The expected text is built from the constant, so changing the port in only one place fails
    // here.
    EXPECT_NE(common::usage().find("(default " + std::to_string(common::default_net_port) + ")"),
              std::string::npos);
    EXPECT_EQ(parse({"--host", "--expect", "1"}).host_port, common::default_net_port);
}

TEST(Run, ScriptedKeysArriveAtTheirTimes) {
    common::Options o;
    o.script = write_temp("keys.txt", "100 tap a\n250 tap Up\n400 tap Esc\n");
    // Three taps but four entries: 'a', then 0 and 0x48 for Up, then Esc. The run returns that
    // count, as key_reader exits with it.
    EXPECT_EQ(headless::run(o, key_reader), 4);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].first, 'a');
    EXPECT_NEAR(static_cast<double>(keys[0].second), 100, 3);
    EXPECT_EQ(keys[1].first, 0);
    EXPECT_EQ(keys[2].first, 0x48);
    EXPECT_NEAR(static_cast<double>(keys[1].second), 250, 3);
    EXPECT_NEAR(static_cast<double>(keys[3].second), 400, 3);
}

TEST(Run, KeyRepeatIsThePcsUnlessAsked) {
    common::Options o;
    o.script = write_temp("held.txt", "0 press a\n1000 release a\n1100 tap Esc\n");
    // Held for 1000 ms, the key types once at 0 and then repeats from 500 ms about every 92 ms:
    // 500, 592, 683, 775, 867 and 959 make six. Esc is the last one.
    EXPECT_EQ(headless::run(o, key_reader), 1 + 6 + 1); // 500 ms, then 10.9 a second
    o.keyboard = pc::KeyRepeat::Game;
    // Repeats from 250 ms every 33.3 ms: 750 / 33.3 gives 22 whole steps, and with the one at 250
    // that is 23.
    EXPECT_EQ(headless::run(o, key_reader), 1 + 23 + 1); // 250 ms, then 30 a second
}

TEST(Run, TimeLimitStopsAWaitingProgram) {
    common::Options o;
    o.max_seconds = 1.5;
    EXPECT_EQ(headless::run(o, wait_forever), 0);
    // The clock still stands where the run stopped. Time moves in idle steps here, so the stop may
    // miss the limit by up to one of them.
    EXPECT_NEAR(static_cast<double>(pc::now()), 1.5 * pc::pit_hz, pc::idle_quantum);
}

TEST(Run, WithoutALimitStopsAfterTheLastKeyAndGrace) {
    common::Options o;
    o.script = write_temp("late.txt", "3000 press a\n");
    EXPECT_EQ(headless::run(o, wait_forever), 0);
    // The only key comes at 3 s, so the run ends grace_seconds after that, though the program
    // never exits.
    EXPECT_NEAR(static_cast<double>(pc::now()) / pc::pit_hz, 3 + headless::grace_seconds, 0.01);
}

TEST(Run, SeedStartsTheCalendar) {
    common::Options o;
    o.seed = 12345;
    headless::run(o, read_calendar);
    EXPECT_EQ(seen_time, 12345u);
    // A run without a seed starts at the fixed date again; the seed of the run before must not
    // carry over.
    headless::run(common::Options{}, read_calendar);
    EXPECT_EQ(seen_time, pc::calendar_start);
}

// The script's failure ends the run with code 2, before anything runs.
int refused_code(const common::Options &o) {
    try {
        return headless::run(o, draw_and_return);
    } catch (const common::Failure &f) {
        return f.code;
    }
}

TEST(Run, UnreadableOrBadScriptIsRefused) {
    common::Options o;
    o.script = testing::TempDir() + "no-such-script.txt";
    EXPECT_EQ(refused_code(o), 2);
    o.script = testing::TempDir(); // a folder
    EXPECT_EQ(refused_code(o), 2);
    o.script = write_temp("bad.txt", "100 tap nosuchkey\n");
    EXPECT_EQ(refused_code(o), 2);
    o.script = testing::TempDir(); // a folder
    EXPECT_EQ(refused_code(o), 2);
    // Reading it to the end would never finish, so the reader has to stop at its size limit.
    o.script = "/dev/zero"; // endless
    EXPECT_EQ(refused_code(o), 2);
    // One byte over the limit is refused and exactly the limit is accepted. Both files hold only
    // blank lines, so nothing but the size can decide.
    o.script = write_temp("long.txt", std::string(common::max_script_bytes + 1, '\n'));
    EXPECT_EQ(refused_code(o), 2);
    o.script = write_temp("longest.txt", std::string(common::max_script_bytes, '\n'));
    EXPECT_EQ(refused_code(o), 0);
}

TEST(Run, ScreenshotIsThePictureWithItsPalette) {
    // Both programs must give the same picture: going back to text mode before the end must not
    // lose the last graphics screen or its palette.
    for (void (*program)() : {draw_and_return, draw_and_leave_graphics}) {
        common::Options o;
        o.screenshot = testing::TempDir() + "shot.pcx";
        // Removes the shot of the round before, so that a run that writes nothing can't pass with
        // an old file.
        std::remove(o.screenshot.c_str());
        ASSERT_EQ(headless::run(o, program), 0);
        std::ifstream in(o.screenshot, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        pcx::Image image;
        ASSERT_TRUE(pcx::decode(bytes.data(), bytes.size(), image));
        EXPECT_EQ(image.width, 800);
        EXPECT_EQ(image.height, 600);
        EXPECT_EQ(image.pixels[800 * 10 + 20], 5);
        // The neighbouring pixel shows that the mark is one pixel wide and in its right place.
        EXPECT_EQ(image.pixels[800 * 10 + 21], 0);
        // Three bytes a colour put colour 5 at 15. Values from 0 to 63 are stretched to 0 to 255:
        // 63 becomes 255 and 21 becomes 21 * 255 / 63 = 85, where shifting by two bits would give
        // 252 and 84.
        EXPECT_EQ(image.palette[15], 255);
        EXPECT_EQ(image.palette[16], 0);
        EXPECT_EQ(image.palette[17], 85);
    }
}

TEST(Run, ScreenshotWithoutGraphicsFails) {
    common::Options o;
    o.screenshot = testing::TempDir() + "none.pcx";
    // The program never sets a graphics mode, so there is no picture to save. That shows as the
    // run's result 1, not as an exception.
    EXPECT_EQ(headless::run(o, read_calendar), 1);
}

} // namespace

namespace {
int shutdowns = 0;
void count_shutdown() {
    ++shutdowns;
}
} // namespace

TEST(Run, ATimeLimitEndsThroughTheProgramsOwnShutdown) {
    common::Options o;
    o.max_seconds = 0.5;
    // The counter outlives a test, so it is cleared here in case the test is repeated in one
    // process.
    shutdowns = 0;
    // The limit cuts off a program that would wait forever, yet the result is 0 and the shutdown
    // runs exactly once.
    EXPECT_EQ(headless::run(o, wait_forever, count_shutdown), 0);
    EXPECT_EQ(shutdowns, 1);
    // A program that ends by itself does not run it again.
    o.max_seconds.reset();
    // Now the program returns before anything stops it. The count stays at the 1 from the first
    // run, so the shutdown belongs only to runs that are cut off.
    EXPECT_EQ(headless::run(o, draw_and_return, count_shutdown), 0);
    EXPECT_EQ(shutdowns, 1);
}
