// The sound hardware of a run: --sound-card, BLASTER, and the audio out
// saved with --wav.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/common/sound_setup.h"
#include "host/headless/headless.h"
#include "host/headless/run.h"
#include "host/headless/wav.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// The lookup yields an optional card, so an unknown name is empty rather than a fallback, and case
// matters. The empty name does give a card, the same as "sb16". The version holds the major number
// in its high byte and the minor in its low one: 0x302 is 3.02. "none" differs from "sb16" only in
// the present flag.
TEST(SoundSetup, CardNames) {
    struct Case {
        const char *name;
        bool present;
        uint16_t version;
    } cases[] = {
        {"none", false, 0x405}, {"sb1", true, 0x105},  {"sb2", true, 0x201},
        {"sbpro", true, 0x302}, {"sb16", true, 0x405}, {"", true, 0x405},
    };
    for (const Case &c : cases) {
        std::optional<pc::SoundCard> card = common::sound_card_named(c.name);
        ASSERT_TRUE(card) << c.name;
        EXPECT_EQ(card->present, c.present) << c.name;
        EXPECT_EQ(card->dsp_version, c.version) << c.name;
    }
    EXPECT_FALSE(common::sound_card_named("sb32"));
    EXPECT_FALSE(common::sound_card_named("SB16"));
}

// Each letter is judged alone against the card passed in, here the default of 0x220, 5 and 1, so a
// refused value leaves just its own field unchanged. Letters may come in either case, in any order
// and without spaces. The port is read as hex, the other two as decimal: I15 is 15.
TEST(SoundSetup, ResourcesFromBlaster) {
    struct Case {
        const char *blaster;
        uint16_t port;
        int irq, dma;
    } cases[] = {
        {"A220 I5 D1 T6", 0x220, 5, 1},
        {"a240 i7 d3 t6", 0x240, 7, 3},
        {"A260I10D0", 0x260, 10, 0},
        {"T4 D5 A210 P330 I15", 0x210, 15, 5},
        {"A300 I5 D1", 0x220, 5, 1}, // no card there: left as it was
        {"A22 I1 D9", 0x220, 5, 1},
        {"Ax Iy Dz", 0x220, 5, 1},
        {"", 0x220, 5, 1},
    };
    for (const Case &c : cases) {
        pc::SoundCard card = common::card_from_blaster(c.blaster, pc::SoundCard{});
        EXPECT_EQ(card.port, c.port) << c.blaster;
        EXPECT_EQ(card.irq, c.irq) << c.blaster;
        EXPECT_EQ(card.dma, c.dma) << c.blaster;
    }
}

// The probe takes no arguments and returns nothing, so its findings leave the run through these
// globals. Each run of it overwrites them.
std::string seen_blaster;
int seen_answer[2]; // DSP reset answers at 0x220 and 0x240, -1 for none

// Writing 1 and then 0 to base + 6 resets the DSP. Bit 7 of base + 0xE then says that a byte waits
// at base + 0xA, which is 0xAA from a working card. Where no card sits the tests expect 0xFF: the
// status read already has bit 7 set, so the loop ends at once and the data read gives 0xFF too.
int reset_answer(uint16_t base) {
    outportb(base + 6, 1);
    outportb(base + 6, 0);
    for (int i = 0; i < 1000; ++i)
        if (inportb(base + 0xE) & 0x80) return inportb(base + 0xA);
    return -1;
}

void probe_card() {
    const char *b = dosgetenv("BLASTER");
    seen_blaster = b ? b : "";
    seen_answer[0] = reset_answer(0x220);
    seen_answer[1] = reset_answer(0x240);
}

class SoundRun : public testing::Test {
  protected:
    // The tester's own BLASTER would move the card, so each test starts without one. The value is
    // copied because changing the environment may invalidate the pointer, and had_ tells a
    // variable set to nothing from one not set at all.
    void SetUp() override {
        const char *b = std::getenv("BLASTER");
        if (b) saved_ = b;
        had_ = b != nullptr;
        unsetenv("BLASTER");
    }
    void TearDown() override {
        if (had_)
            setenv("BLASTER", saved_.c_str(), 1);
        else
            unsetenv("BLASTER");
    }
    std::string saved_;
    bool had_ = false;
};

TEST_F(SoundRun, DefaultCardAndBlaster) {
    headless::run(common::Options{}, probe_card);
    EXPECT_EQ(seen_blaster, "A220 I5 D1 T6");
    EXPECT_EQ(seen_answer[0], 0xAA);
    EXPECT_EQ(seen_answer[1], 0xFF);
}

TEST_F(SoundRun, UsersBlasterMovesTheCard) {
    setenv("BLASTER", "A240 I7 D3 H5", 1);
    headless::run(common::Options{}, probe_card);
    EXPECT_EQ(seen_blaster, "A240 I7 D3 H5");
    EXPECT_EQ(seen_answer[0], 0xFF);
    EXPECT_EQ(seen_answer[1], 0xAA);
}

// A BLASTER that is not one line of printable text is refused: a replay
// keeps it on a line of its own.
TEST_F(SoundRun, ABlasterOfControlCharactersIsRefused) {
    // The line break must show up escaped as \x0a in the message. The good value afterwards shows
    // that the refusal does not stick.
    setenv("BLASTER", "A220\n# keyboard game", 1);
    const char *argv[] = {"tumblox", "--headless"};
    EXPECT_EQ(parse_args(2, argv).error,
              "BLASTER holds \"A220\\x0a# keyboard game\", which is not printable text");
    setenv("BLASTER", "A220 I7 D1", 1);
    EXPECT_EQ(parse_args(2, argv).error, "");
}

// A replay's BLASTER, or its lack of one, stands in for the user's.
TEST_F(SoundRun, TheOptionsBlasterInPlaceOfTheUsers) {
    setenv("BLASTER", "A240 I7 D3 H5", 1);
    common::Options o;
    // An explicit nullopt is not the same as an untouched field: untouched options follow the
    // environment, as the test of the user's BLASTER shows, while this one gives the default A220
    // despite the A240 set above.
    o.blaster = std::nullopt;
    headless::run(o, probe_card);
    EXPECT_EQ(seen_blaster, "A220 I5 D1 T6");
    EXPECT_EQ(seen_answer[0], 0xAA);
    unsetenv("BLASTER");
    o.blaster = "A240 I7 D3 H5";
    headless::run(o, probe_card);
    EXPECT_EQ(seen_blaster, "A240 I7 D3 H5");
    EXPECT_EQ(seen_answer[1], 0xAA);
}

// BLASTER still names a card that is not there, so only the reset answer shows its absence.
TEST_F(SoundRun, NoCard) {
    const char *args[] = {"tumblox", "--sound-card", "none"};
    Parsed p = parse_args(3, args);
    ASSERT_EQ(p.error, "");
    headless::run(p.options, probe_card);
    EXPECT_EQ(seen_blaster, "A220 I5 D1 T6");
    EXPECT_EQ(seen_answer[0], 0xFF);
    const char *bad[] = {"tumblox", "--sound-card", "adlib"};
    EXPECT_NE(parse_args(3, bad).error, "");
}

// Half a second of a 1000 Hz speaker tone, then half a second of quiet.
void beep() {
    sound(1000);
    uint64_t end = pc::now() + pc::pit_hz / 2;
    while (pc::now() < end) pc::idle();
    nosound();
    // Never returns, so a run of this needs max_seconds to end it.
    for (;;) pc::idle();
}

// A file that cannot be opened gives an empty vector, hence the size checks before any header byte
// is indexed.
std::vector<uint8_t> read_bytes(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The low byte comes first: 44 AC 00 00 is 0xAC44, or 44100. The top byte is widened before its
// shift so that it cannot land in the sign bit of an int.
uint32_t le32(const std::vector<uint8_t> &b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST_F(SoundRun, WavHoldsTheWholeRunAndRepeats) {
    common::Options o;
    o.max_seconds = 1;
    o.wav = testing::TempDir() + "run1.wav";
    ASSERT_EQ(headless::run(o, beep), 0);
    std::vector<uint8_t> first = read_bytes(o.wav);
    ASSERT_GE(first.size(), 44u);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "RIFF");
    EXPECT_EQ(le32(first, 4), first.size() - 8);
    EXPECT_EQ(std::string(first.begin() + 8, first.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(first, 24), 44100u);
    EXPECT_EQ(le32(first, 40), 44100u * 2); // one virtual second of 16-bit samples
    auto sample = [&](std::size_t i) {
        return static_cast<int16_t>(first[44 + 2 * i] | first[45 + 2 * i] << 8);
    };
    int loud = 0, quiet = 0;
    for (std::size_t i = 0; i < 22050; ++i) loud += sample(i) != 0;
    // The 50 samples after the half second, about 1 ms, are left unchecked to let the tone's end
    // settle.
    for (std::size_t i = 22100; i < 44100; ++i) quiet += sample(i) != 0;
    EXPECT_EQ(loud, 22050);
    EXPECT_EQ(quiet, 0);

    o.wav = testing::TempDir() + "run2.wav";
    ASSERT_EQ(headless::run(o, beep), 0);
    // Time in a run is virtual, so a second run must match byte for byte.
    EXPECT_EQ(read_bytes(o.wav), first);
}

TEST_F(SoundRun, WavAtAnotherRate) {
    common::Options o;
    o.max_seconds = 1;
    o.wav = testing::TempDir() + "rate.wav";
    o.wav_rate = 48000;
    ASSERT_EQ(headless::run(o, beep), 0);
    const std::vector<uint8_t> bytes = read_bytes(o.wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(le32(bytes, 24), 48000u);
    EXPECT_EQ(le32(bytes, 40), 48000u * 2);
}

TEST_F(SoundRun, UnwritableWavFailsTheRun) {
    common::Options o;
    o.max_seconds = 0.1;
    o.wav = testing::TempDir() + "no-such-dir/run.wav";
    // The same program returns 0 when its capture can be written, so the 1 comes from the file
    // alone.
    EXPECT_EQ(headless::run(o, beep), 1);
}

TEST_F(SoundRun, FailedRunLeavesNoWav) {
    common::Options o;
    o.wav = testing::TempDir() + "failed.wav";
    // A file left by an earlier run would make the last check fail.
    std::filesystem::remove(o.wav);
    EXPECT_EQ(headless::run(o, [] { dosexit(3); }), 3);
    EXPECT_FALSE(std::filesystem::exists(o.wav));
}

// The capture keeps what a WAV file can hold, in order, and says once that
// the rest is left out; unfinished, it leaves nothing.
TEST(WavCapture, StopsAtItsLimit) {
    const std::string name = testing::TempDir() + "limit.wav";
    std::vector<int16_t> block(600);
    testing::internal::CaptureStderr();
    {
        // The limit of 1000 counts samples. Of three blocks of 600, holding -1, 0 and 1, the first
        // fits whole, the second gives its first 400 and the third nothing, so sample 999 is still
        // 0.
        headless::WavWriter wav(name, 44100, 1000);
        for (int16_t i = 0; i < 3; ++i) {
            std::fill(block.begin(), block.end(), static_cast<int16_t>(i - 1));
            wav.write(block.data(), block.size());
        }
        ASSERT_TRUE(wav.finish());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("WAV capture is full"), std::string::npos) << said;
    // Two writes run over the limit, yet a second "full" must not be found.
    EXPECT_EQ(said.find("full", said.find("full") + 1), std::string::npos) << said;
    const std::vector<uint8_t> bytes = read_bytes(name);
    ASSERT_EQ(bytes.size(), 44u + 2000);
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(le32(bytes, 40), 2000u);
    auto sample = [&](std::size_t i) {
        return static_cast<int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
    };
    EXPECT_EQ(sample(599), -1);
    EXPECT_EQ(sample(600), 0);
    EXPECT_EQ(sample(999), 0);

    const std::string folder = testing::TempDir() + "wav-dropped";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    {
        // Goes out of scope without finish(). Looking for an empty folder, not just a missing
        // dropped.wav, also catches a leftover under another name.
        headless::WavWriter wav(folder + "/dropped.wav", 44100);
        wav.write(block.data(), block.size());
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
