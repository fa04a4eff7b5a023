// Replays: keys typed at whole milliseconds, their script lines, the
// header, the kept files and the folder a replay runs in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/common/failure.h"
#include "host/common/game_start.h"
#include "host/common/key_pump.h"
#include "host/common/replay.h"
#include "host/common/sound_setup.h"
#include "host/common/tape.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

// Global because the interrupt handler that fills it takes no arguments; each run has to clear it
// first.
std::vector<std::pair<uint64_t, uint8_t>> arrivals; // tick, byte
void log_key() {
    // The tick is stored with the byte, so comparing two runs compares their timing as well as
    // their keys.
    arrivals.emplace_back(pc::now(), inportb(0x60));
    // Tells the interrupt controller that this interrupt is done; without it the next key's
    // interrupt would be held back.
    outportb(0x20, 0x20);
}

// Lets virtual time pass by reading a port, since the clock moves with the program's port
// accesses. It can end slightly past the asked tick, so the test doesn't rely on exact stops.
void advance(uint64_t ticks) {
    for (uint64_t end = pc::now() + ticks; pc::now() < end;) inportb(0x80);
}

TEST(KeyTape, KeysTypedAtAnyTickArriveWhereTheirReplayPutsThem) {
    pc::reset();
    setvect(9, log_key);
    arrivals.clear();
    std::vector<common::KeyEvent> typed;
    {
        // The tape counts its milliseconds from the tick given here, which is the start of this
        // run.
        common::KeyTape tape(pc::now());
        advance(1500); // 1.26 ms: between two whole milliseconds
        const uint8_t left[] = {0xE0, 0x4B};
        tape.type(left, 2);
        // Some 3596 ticks later, about 4.27 ms from the start, so again between two milliseconds.
        // Key times are rounded up, never back into the past: 1.26 becomes 2 and 4.27 becomes 5.
        advance(pc::pit_hz / 1000 * 3 + 17);
        const uint8_t release[] = {0xE0, 0xCB};
        tape.type(release, 2);
        // Ten more milliseconds let the release, due at 5 ms, arrive while the tape still exists.
        advance(pc::pit_hz / 100);
        typed = tape.events();
    }
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].ms, 2u);
    EXPECT_EQ(typed[1].ms, 5u);
    const auto live = arrivals;
    // Two events of two bytes each, and each byte raises its own interrupt.
    ASSERT_EQ(live.size(), 4u);

    // The second run starts from a reset machine, so its ticks can be compared directly with the
    // live ones.
    pc::reset();
    setvect(9, log_key);
    arrivals.clear();
    {
        common::KeyPump feeder(pc::now());
        feeder.add(typed);
        // 20 ms, well past the last event at 5 ms.
        advance(pc::pit_hz / 50);
    }
    // Equal ticks, not only equal bytes: the live keys must already have been held until the whole
    // millisecond that the replay gives them.
    EXPECT_EQ(arrivals, live);
    pc::reset();
}

TEST(KeyTape, ScriptLinesTypeTheSameBytes) {
    const std::vector<std::vector<uint8_t>> cases = {
        {0x1E},
        {0x9E},
        {0xE0, 0x48},
        {0xE0, 0xC8},
        {0xE0, 0x2A, 0xE0, 0x37},
        {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, // Pause
    };
    // One event may become several script lines, so the bytes are joined again before comparing,
    // and each part must keep the time 1234.
    for (const auto &bytes : cases) {
        common::Script s = common::parse_script(common::script_lines({1234, bytes}));
        ASSERT_EQ(s.error, "");
        std::vector<uint8_t> again;
        for (const auto &e : s.events) {
            EXPECT_EQ(e.ms, 1234u);
            again.insert(again.end(), e.bytes.begin(), e.bytes.end());
        }
        EXPECT_EQ(again, bytes) << common::script_lines({1234, bytes});
    }
}

// Why parse_replay refuses `text`; empty when it takes it.
std::string refusal(const std::string &text) {
    // Only common::Failure counts as a refusal; another exception passes through and fails the
    // test.
    try {
        common::parse_replay(text);
    } catch (const common::Failure &f) {
        EXPECT_EQ(f.code, 2);
        return f.what();
    }
    return "";
}

// A replay with awkward values for the round trips: a seed above the signed 32-bit range, an end
// with a fraction, and files of plain text, of binary data and with carriage returns. `nosound`
// stays at its default.
common::Replay sample() {
    common::Replay r;
    r.seed = 4000000000u;
    r.end_ms = 93421.123;
    r.blaster = "A220 I7 D1 T4";
    r.card = "sbpro";
    r.nomusic = true;
    r.keyboard = pc::KeyRepeat::Game;
    r.files["players.cfg"] = "PLAYER 0\nNAME You\n";
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    r.files["hiscores.dat"] = std::string("\x00\x01\xff text\n", 8) + std::string(40, 'x');
    r.files["tumblox.cfg"] = "MOD tunes\\duel.mod\r\n";
    r.script = common::parse_script("100 tap Left\n250 press e0 0x48\n");
    return r;
}

TEST(Replay, HeaderAndKeysComeBack) {
    const common::Replay r = sample();
    const std::string text = common::format_replay(r);
    // Text files are written readably behind "# | ", others as hex behind "# : ".
    EXPECT_NE(text.find("# file players.cfg\n# | PLAYER 0\n# | NAME You\n"), std::string::npos);
    EXPECT_NE(text.find("# hex hiscores.dat\n# : 0001ff"), std::string::npos);
    EXPECT_NE(text.find("\n# end 93421.123\n"), std::string::npos);
    common::Replay back = common::parse_replay(text);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.end_ms, r.end_ms);
    EXPECT_EQ(back.blaster, r.blaster);
    EXPECT_EQ(back.card, r.card);
    EXPECT_EQ(back.nosound, r.nosound);
    EXPECT_EQ(back.nomusic, r.nomusic);
    EXPECT_EQ(back.keyboard, r.keyboard);
    EXPECT_EQ(back.files, r.files);
    ASSERT_EQ(back.script.events.size(), r.script.events.size());
    for (std::size_t i = 0; i < r.script.events.size(); ++i) {
        EXPECT_EQ(back.script.events[i].ms, r.script.events[i].ms);
        EXPECT_EQ(back.script.events[i].bytes, r.script.events[i].bytes);
    }
    // Writing the parsed replay again must give the same text, which also catches a loss that the
    // field checks miss.
    EXPECT_EQ(common::format_replay(back), text);
}

// An end in whole milliseconds or with three decimals, as it reads back.
TEST(Replay, TheEndIsKeptToTheMicrosecond) {
    const std::pair<const char *, const char *> cases[] = {
        {"93421", "93421"}, {"93421.25", "93421.250"}, {"93421.25000001", "93421.250"},
        {"0.0004", "0"},    {"1234.5675", "1234.568"},
    };
    for (const auto &[given, written] : cases) {
        // The last line has no line end here, and the seed is left out; the parser takes both.
        common::Replay r = common::parse_replay(std::string("# Tumblox replay\n# end ") + given);
        const std::string text = common::format_replay(r);
        EXPECT_NE(text.find(std::string("\n# end ") + written + "\n"), std::string::npos) << text;
        // The end is rounded when read, not only when written: 93421.25000001 must already be
        // 93421.25 in `r`, or the second parse would differ from it.
        EXPECT_EQ(common::parse_replay(text).end_ms, r.end_ms) << given;
    }
}

// A replay saved with Windows line ends is the same replay; a file of the
// game's with carriage returns of its own keeps them.
TEST(Replay, WindowsLineEndsAreTaken) {
    const std::string text = common::format_replay(sample());
    std::string crlf;
    // Every line end gets a carriage return. Those must go, while the one inside tumblox.cfg must
    // stay, as the comparison of the files shows.
    for (char c : text) crlf += c == '\n' ? "\r\n" : std::string(1, c);
    const common::Replay back = common::parse_replay(crlf);
    EXPECT_EQ(back.files, sample().files);
    EXPECT_EQ(common::format_replay(back), text);
}

TEST(Replay, BadFilesAreRefused) {
    const std::string good = common::format_replay(sample());
    const std::string bare = "# Tumblox replay\n# seed 1\n";
    // Most cases add one wrong line to a header that is otherwise accepted, so the refusal comes
    // from that line: a path as a file name, a bad or missing hex digit, hex under a text file, an
    // unknown or empty card, an unknown key.
    const std::vector<std::string> bad = {
        "# not a replay\n" + good,
        good + "# file ../../etc/passwd\n",
        bare + "# hex hiscores.dat\n# : 0g\n",
        bare + "# hex hiscores.dat\n# : 012\n",
        bare + "# file players.cfg\n# : 00\n",
        "",
        "# Tumblox replay\n# seed many\n",
        bare + "# card sb32\n",
        bare + "# card \n",
        "# Tumblox replay\n# | orphan line\n",
        good + "300 tap NoSuchKey\n",
    };
    for (const std::string &text : bad)
        EXPECT_NE(refusal(text), "") << text.substr(text.size() - 30);
}

// Two blocks of one file are not joined into one.
TEST(Replay, AFileGivenTwiceIsRefused) {
    const std::string good = common::format_replay(sample());
    // The added header comes right after `good`, so its line number is the count of line ends plus
    // one.
    const std::string lines = std::to_string(std::count(good.begin(), good.end(), '\n') + 1);
    // The name alone decides, so a hex block also clashes with an earlier text block.
    for (const char *again : {"# file players.cfg\n# | NAME Me\n", "# hex players.cfg\n# : 00\n"})
        EXPECT_EQ(refusal(good + again), "line " + lines + ": players.cfg given twice");
}

// Gives each test a new folder of its own and removes it afterwards, so that kept replays and laid
// out files can't leak from one test into the next.
class ReplayFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "replays-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    static std::string read(const fs::path &p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
};

TEST_F(ReplayFiles, TheLastTenAreKept) {
    const std::time_t first = 1765800000;
    // Twelve replays, one second apart: the names are made from the time, so they differ and sort
    // by age. Games 0 and 1 are the ones dropped.
    for (int i = 0; i < common::replays_kept + 2; ++i)
        ASSERT_TRUE(common::keep_replay(root.string(), "game " + std::to_string(i), first + i));
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(root / "replays"))
        names.push_back(e.path().filename().string());
    // A directory is listed in no set order; sorted names put the oldest first.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), static_cast<std::size_t>(common::replays_kept));
    EXPECT_EQ(read(root / "replays" / names.back()), "game 11");
    EXPECT_EQ(read(root / "replays" / names.front()), "game 2");
    EXPECT_EQ(names.front().size(), std::string("YYYYMMDD-HHMMSS.tbx").size());
}

// A replay too long to keep (a long network game's, say) is written no
// further than a key event past the bound, and is not kept; one at the
// bound is written whole and kept.
TEST_F(ReplayFiles, AReplayPastTheBoundIsNotWrittenWholeNorKept) {
    std::vector<uint8_t> bytes;
    // 64 codes, all below 0x80, make each event's script lines long, so that few events are needed
    // to pass the bound.
    for (uint8_t code = 0x02; code < 0x42; ++code) bytes.push_back(code);
    common::Replay r;
    r.script.events.assign(100'000, {123456, bytes}); // some 110 MB of lines
    // All events are equal, so one event's length gives the size of any number of them.
    const std::size_t lines = common::script_lines(r.script.events[0]).size();
    const std::string header = common::format_replay(common::Replay{});
    // Division rounds down: `fit` events stay within the bound and one more goes past it.
    const std::size_t fit = (common::max_replay_bytes - header.size()) / lines;
    struct Case {
        std::size_t events;
        bool kept;
    };
    for (const Case c :
         {Case{fit, true}, Case{fit + 1, false}, Case{r.script.events.size(), false}}) {
        common::Replay part = r;
        part.script.events.resize(c.events);
        const std::string text = common::format_replay(part);
        // Writing stops after the event that crosses the bound, so the full 100,000 events give
        // the same size as `fit + 1`.
        EXPECT_EQ(text.size(), header.size() + std::min(c.events, fit + 1) * lines) << c.events;
        EXPECT_EQ(common::keep_replay(root.string(), text, 1765800000), c.kept) << c.events;
    }
}

// The replay's files lie over the user's and the game's, which it reads
// (a tune of the user's too) but never writes; a file of the game's that
// the header leaves out is not there; nothing of the data is copied.
TEST_F(ReplayFiles, TheReplaysFilesLieOverTheUsersAndTheGames) {
    fs::create_directories(root / "data/tunes");
    fs::create_directories(root / "home/tunes");
    std::ofstream(root / "data/res800.pcx") << "sheet";
    std::ofstream(root / "data/TUMBLOX.CFG") << "shipped";
    std::ofstream(root / "data/hiscores.dat") << "someone else's";
    std::ofstream(root / "home/tunes/mine.mod") << "user's tune";
    std::ofstream(root / "home/players.cfg") << "user's roster now";
    // Makes the replay's folder appear inside `root`, where TearDown removes it. It is unset
    // before the first ASSERT, which could otherwise leave it set for later tests.
    setenv("TMPDIR", root.c_str(), 1);
    common::Replay r;
    r.files["tumblox.cfg"] = "recorded";
    const std::string folder =
        common::lay_out_replay(r, (root / "home").string(), (root / "data").string());
    unsetenv("TMPDIR");
    ASSERT_NE(folder, "");
    EXPECT_EQ(fs::path(folder).parent_path(), root);
    // The layout also sets the folders that dospath searches. The recorded file wins although the
    // game's own has its name in capitals.
    EXPECT_EQ(read(dospath("tumblox.cfg")), "recorded");
    EXPECT_EQ(read(dospath("res800.pcx")), "sheet");
    EXPECT_EQ(read(dospath("tunes\\mine.mod")), "user's tune");
    // Both files exist below, one in the user's folder and one in the game's, but the header
    // doesn't list them, so the replay must not see them.
    EXPECT_FALSE(fs::exists(dospath("players.cfg")));
    EXPECT_FALSE(fs::exists(dospath("hiscores.dat")));
    // Writing a hidden name creates it in the replay's folder and leaves the game's copy as it
    // was.
    ASSERT_TRUE(doswrite("hiscores.dat", "mine", 4));
    EXPECT_EQ(read(fs::path(folder) / "hiscores.dat"), "mine");
    EXPECT_EQ(read(root / "data/hiscores.dat"), "someone else's");
    EXPECT_FALSE(fs::exists(root / "home/hiscores.dat"));
    std::vector<std::string> laid;
    for (const auto &e : fs::directory_iterator(folder)) laid.push_back(e.path().filename());
    std::sort(laid.begin(), laid.end());
    // Just the recorded file and the one written above: the sheet and the tune were read from
    // where they lie.
    EXPECT_EQ(laid, (std::vector<std::string>{"hiscores.dat", "tumblox.cfg"}));
    // The folder list belongs to the whole process, so it is put back for the tests that follow.
    pc::set_dosfolders({""});
}

TEST_F(ReplayFiles, TheHeaderIsWhatTheGameWouldRead) {
    fs::create_directory(root / "data");
    std::ofstream(root / "data/players.cfg") << "PLAYER 0\n";
    // The user's folder doesn't exist in this test, so players.cfg has to be found in the second
    // one.
    pc::set_dosfolders({(root / "home").string(), (root / "data").string()});
    common::Options o;
    o.sound_card = common::sound_card_named("sb2").value();
    o.blaster.reset();
    o.seed = 77;
    o.nosound = true;
    // Has to run while the folders are set, because it reads the files for the header through
    // them.
    const common::GameStart r = common::start_of(o, 0, pc::KeyRepeat::Game);
    pc::set_dosfolders({""});
    EXPECT_EQ(r.seed, 77u);
    EXPECT_FALSE(r.blaster);
    EXPECT_EQ(r.card, "sb2");
    EXPECT_TRUE(r.nosound);
    EXPECT_FALSE(r.nomusic);
    EXPECT_EQ(r.keyboard, pc::KeyRepeat::Game);
    // Files that are found nowhere get no entry, not an empty one.
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files.at("players.cfg"), "PLAYER 0\n");
}

} // namespace
