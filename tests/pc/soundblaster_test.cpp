// The Sound Blaster card through its ports: reset, version, command
// parameters, interrupts, playback in virtual time and its sound.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "card_fixture.h"

namespace {

int interrupts = 0;
uint64_t interrupt_times[64];

uint64_t last_interrupt = 0;

void card_isr() {
    if (interrupts < 64) interrupt_times[interrupts] = pc::now();
    last_interrupt = pc::now();
    ++interrupts;
    inportb(dsp + 0xE);
    outportb(0xA0, 0x20);
    outportb(0x20, 0x20);
}

class Card : public Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        interrupts = 0;
        outportb(0x43, 0x30); // no timer ticks
        setvect(0x0D, card_isr);
        outportb(0x21, 0xDA); // line 5 and the cascade open
    }
    // Reset and wait for the answer; the answer byte or -1.
    int reset() {
        dsp_reset();
        return dsp_read();
    }
    // Bytes waiting at the read port.
    int waiting() {
        int n = 0;
        while (inportb(dsp + 0xE) & 0x80 && n < 20) {
            inportb(dsp + 0xA);
            ++n;
        }
        return n;
    }
};

TEST_F(Card, ResetAnswersAAAfterAbout100Microseconds) {
    dsp_reset();
    EXPECT_FALSE(inportb(dsp + 0xE) & 0x80);
    uint64_t start = pc::now();
    EXPECT_EQ(dsp_read(), 0xAA);
    EXPECT_NEAR(static_cast<double>(pc::now() - start), pc::pit_hz / 10000.0, 5);
    EXPECT_EQ(dsp_read(), -1); // one answer only
}

TEST_F(Card, Faults) {
    using pc::CardFault;
    struct Case {
        CardFault fault;
        bool answers_aa;
        bool takes_commands;
        bool interrupts;
    } cases[] = {
        {CardFault::None, true, true, true},
        {CardFault::NoResetAnswer, false, true, true},
        {CardFault::NoInterrupt, true, true, false},
        {CardFault::DeafAfterReset, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        pc::SoundCard card;
        card.fault = c.fault;
        pc::set_sound_card(card);
        interrupts = 0;
        bool aa = false;
        dsp_reset();
        for (int i = 0; i < 50 && !aa; ++i) aa = dsp_read() == 0xAA;
        EXPECT_EQ(aa, c.answers_aa);
        EXPECT_EQ((inportb(dsp + 0xC) & 0x80) == 0, c.takes_commands);
        outportb(dsp + 0xC, 0xF2);
        inportb(0x80);
        EXPECT_EQ(interrupts > 0, c.interrupts);
    }
}

TEST_F(Card, NothingAnswersWithoutACardOrAtAnotherPort) {
    pc::SoundCard card;
    card.present = false;
    pc::set_sound_card(card);
    dsp_reset();
    for (int offset : {0x6, 0xA, 0xC, 0xE}) EXPECT_EQ(inportb(dsp + offset), 0xFF);
    card.present = true;
    card.port = 0x240;
    pc::set_sound_card(card);
    EXPECT_EQ(inportb(dsp + 0xE), 0xFF);
    dsp_reset(0x240);
    EXPECT_EQ(dsp_read(0x240), 0xAA);
}

TEST_F(Card, VersionPerDsp) {
    for (uint16_t version : {0x105, 0x201, 0x302, 0x405}) {
        pc::SoundCard card;
        card.dsp_version = version;
        pc::set_sound_card(card);
        ASSERT_EQ(reset(), 0xAA);
        dsp_write(0xE1);
        EXPECT_EQ(dsp_read(), version >> 8);
        EXPECT_EQ(dsp_read(), version & 0xFF);
    }
}

// After a command, its parameter bytes (0xE1 here) must not run as
// commands; a command the version does not know takes none.
TEST_F(Card, CommandParameterLengths) {
    struct Case {
        uint16_t version;
        uint8_t command;
        int params;
    } cases[] = {
        {0x405, 0x14, 2}, {0x405, 0x1C, 0}, {0x405, 0x40, 1}, {0x405, 0x48, 2},
        {0x405, 0x90, 0}, {0x405, 0xC6, 3}, {0x405, 0xD0, 0}, {0x405, 0xD1, 0},
        {0x405, 0xD3, 0}, {0x405, 0xDA, 0}, {0x405, 0xF2, 0}, {0x302, 0xC6, 0},
        {0x105, 0x48, 0}, {0x105, 0x1C, 0}, {0x201, 0x90, 0}, {0x200, 0x90, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << " " << int(c.command));
        pc::SoundCard card;
        card.dsp_version = c.version;
        pc::set_sound_card(card);
        ASSERT_EQ(reset(), 0xAA);
        dsp_write(c.command);
        for (int i = 0; i < 3; ++i) dsp_write(0xE1);
        EXPECT_EQ(waiting(), 2 * (3 - c.params));
    }
}

TEST_F(Card, InterruptLinesIncludingTheCascade) {
    for (int irq : {2, 3, 5, 7, 10, 11, 12, 15}) {
        SCOPED_TRACE(irq);
        pc::reset();
        interrupts = 0;
        pc::SoundCard card;
        card.irq = irq;
        pc::set_sound_card(card);
        int vector = irq < 8 ? irq + 8 : irq + 0x68;
        setvect(vector, card_isr);
        if (irq < 8) {
            outportb(0x21, static_cast<uint8_t>(~(1u << irq)));
        } else {
            outportb(0x21, 0xFB);
            outportb(0xA1, static_cast<uint8_t>(~(1u << (irq - 8))));
        }
        ASSERT_EQ(reset(), 0xAA);
        dsp_write(0xF2);
        inportb(0x80);
        EXPECT_EQ(interrupts, 1);
    }
}

void isr_without_acknowledge() {
    ++interrupts;
    outportb(0x20, 0x20);
}

// The line stays high until the status port is read: no new edge before.
TEST_F(Card, InterruptWaitsForTheAcknowledge) {
    setvect(0x0D, isr_without_acknowledge);
    ASSERT_EQ(reset(), 0xAA);
    dsp_write(0xF2);
    dsp_write(0xF2);
    inportb(0x80);
    EXPECT_EQ(interrupts, 1);
    inportb(dsp + 0xE);
    dsp_write(0xF2);
    inportb(0x80);
    EXPECT_EQ(interrupts, 2);
}

// A buffer of distinct neighbouring bytes in the far heap.
uint8_t *test_buffer(uint32_t bytes) {
    auto *b = static_cast<uint8_t *>(farmalloc(bytes));
    for (uint32_t i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>(20 + i % 200);
    return b;
}

class Playback : public Card {
  protected:
    void SetUp() override {
        Card::SetUp();
        pc::set_card_filter(false); // each byte held for its period, as the card sends it
        start_card(0x405);
    }
    void start_card(uint16_t version) {
        pc::SoundCard card;
        card.dsp_version = version;
        pc::set_sound_card(card);
        ASSERT_EQ(reset(), 0xAA);
        dsp_write(0xD1);
        dsp_write(0x40);
        dsp_write(256 - 90); // 11111 Hz
    }
    static constexpr uint64_t frame = pc::pit_hz / pc::host_frame_hz + 1; // one audio hand-over
    // Ticks of n bytes at 11111 Hz.
    static double ticks(int n) { return n * 90.0 * pc::pit_hz / 1e6; }
};

// Auto-initialise: an interrupt as each block's last byte is taken, N/R
// apart.
TEST_F(Playback, AutoInitialiseInterruptsEveryBlock) {
    uint8_t *b = test_buffer(128);
    dma_program(1, 0x58, far2linear(b), 127);
    dsp_write(0x48);
    dsp_write(63);
    dsp_write(0);
    uint64_t start = pc::now();
    dsp_write(0x1C);
    run_for(static_cast<uint64_t>(ticks(64 * 10)) + 100);
    ASSERT_EQ(interrupts, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(static_cast<double>(interrupt_times[i] - start), ticks(64 * (i + 1) - 1), 3);
}

TEST_F(Playback, NewRateWhilePlaying) {
    uint8_t *b = test_buffer(64);
    dma_program(1, 0x58, far2linear(b), 63);
    for (uint8_t byte : {0x48, 31, 0, 0x1C}) dsp_write(byte);
    uint64_t start = pc::now() - 1;
    run_for(static_cast<uint64_t>(ticks(40)));
    for (uint8_t byte : {0x40, 256 - 45}) dsp_write(byte); // 22222 Hz
    run_for(static_cast<uint64_t>(ticks(32)));
    ASSERT_EQ(interrupts, 3);
    EXPECT_NEAR(static_cast<double>(interrupt_times[0] - start), ticks(31), 3);
    EXPECT_NEAR(static_cast<double>(interrupt_times[2] - interrupt_times[1]), ticks(16), 3);
}

TEST_F(Playback, SingleCycleStopsAfterOneBlock) {
    uint8_t *b = test_buffer(100);
    dma_program(1, 0x48, far2linear(b), 99);
    dsp_write(0x14);
    dsp_write(49);
    dsp_write(0);
    uint64_t start = pc::now() - 1; // the last parameter's write
    run_for(static_cast<uint64_t>(ticks(500)));
    ASSERT_EQ(interrupts, 1);
    EXPECT_NEAR(static_cast<double>(interrupt_times[0] - start), ticks(49), 3);
    outportb(0x0C, 0);
    EXPECT_EQ(inportb(0x03) | inportb(0x03) << 8, 49); // DMA count: 50 bytes taken
}

// A block started while the last one's final byte still plays follows on
// at the end of that byte's period, as a driver answering its interrupt
// in time expects; started later, it begins at once.
TEST_F(Playback, SingleCycleBlockFollowsOnWithoutAGap) {
    uint8_t *b = test_buffer(100);
    dma_program(1, 0x48, far2linear(b), 99);
    for (uint8_t byte : {0x14, 15, 0}) dsp_write(byte);
    const uint64_t start = pc::now() - 1;
    run_for(static_cast<uint64_t>(ticks(15) + ticks(1) / 2));
    ASSERT_EQ(interrupts, 1);
    for (uint8_t byte : {0x14, 15, 0}) dsp_write(byte);
    run_for(static_cast<uint64_t>(ticks(40)));
    ASSERT_EQ(interrupts, 2);
    EXPECT_NEAR(static_cast<double>(interrupt_times[1] - start), ticks(31), 3);
    const uint64_t late = pc::now();
    for (uint8_t byte : {0x14, 15, 0}) dsp_write(byte);
    run_for(static_cast<uint64_t>(ticks(40)));
    ASSERT_EQ(interrupts, 3);
    EXPECT_NEAR(static_cast<double>(interrupt_times[2] - late), ticks(15), 5);
}

TEST_F(Playback, HighSpeedAndFourXxCommandsLoopToo) {
    uint8_t *b = test_buffer(64);
    dma_program(1, 0x58, far2linear(b), 63);
    dsp_write(0xC6);
    dsp_write(0x00);
    dsp_write(31);
    dsp_write(0);
    run_for(static_cast<uint64_t>(ticks(32 * 4)) + 100);
    EXPECT_EQ(interrupts, 4);
    interrupts = 0;
    dsp_write(0x48);
    dsp_write(15);
    dsp_write(0);
    dsp_write(0x90);
    run_for(static_cast<uint64_t>(ticks(16 * 4)) + 100);
    EXPECT_EQ(interrupts, 4);
}

TEST_F(Playback, OutputCommandsPerVersion) {
    struct Case {
        uint16_t version;
        std::vector<uint8_t> command;
        bool plays;
    } cases[] = {
        {0x105, {0x14, 15, 0}, true},    {0x105, {0x1C}, false}, {0x200, {0x1C}, true},
        {0x200, {0x90}, false},          {0x201, {0x90}, true},  {0x302, {0xC6, 0, 15, 0}, false},
        {0x405, {0xC6, 0, 15, 0}, true},
    };
    uint8_t *b = test_buffer(64);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << " " << int(c.command[0]));
        start_card(c.version);
        interrupts = 0;
        dma_program(1, 0x58, far2linear(b), 63);
        for (uint8_t byte : {0x48, 15, 0}) dsp_write(byte); // 16-byte blocks where known
        for (uint8_t byte : c.command) dsp_write(byte);
        run_for(static_cast<uint64_t>(ticks(20)));
        EXPECT_EQ(interrupts, c.plays ? 1 : 0);
    }
}

TEST_F(Playback, HaltAndEndOfAutoInitialise) {
    uint8_t *b = test_buffer(64);
    dma_program(1, 0x58, far2linear(b), 63);
    dsp_write(0xC6);
    dsp_write(0x00);
    dsp_write(31);
    dsp_write(0);
    run_for(static_cast<uint64_t>(ticks(40)));
    dsp_write(0xDA); // ends after the current block
    run_for(static_cast<uint64_t>(ticks(200)));
    EXPECT_EQ(interrupts, 2);
    dsp_write(0x1C);
    dsp_write(0xD0);
    run_for(static_cast<uint64_t>(ticks(200)));
    EXPECT_EQ(interrupts, 2);
}

TEST_F(Playback, MaskedChannelStallsTheOutput) {
    uint8_t *b = test_buffer(64);
    dma_program(1, 0x58, far2linear(b), 63);
    outportb(0x0A, 5);
    dsp_write(0x14);
    dsp_write(15);
    dsp_write(0);
    run_for(static_cast<uint64_t>(ticks(100)));
    EXPECT_EQ(interrupts, 0);
    outportb(0x0A, 1);
    run_for(static_cast<uint64_t>(ticks(17)));
    EXPECT_EQ(interrupts, 1);
}

// The audio out holds the buffer's bytes in order, looping, each for its
// sample period: no byte missing, none repeated.
TEST_F(Playback, OutputIsTheBufferExactly) {
    Capture capture;
    pc::set_host(&capture);
    uint8_t *b = test_buffer(256);
    dma_program(1, 0x58, far2linear(b), 255);
    dsp_write(0x48);
    dsp_write(127);
    dsp_write(0);
    dsp_write(0x1C);
    run_for(static_cast<uint64_t>(ticks(256 * 3)) + frame);
    std::vector<uint8_t> bytes = played_bytes(capture.samples);
    ASSERT_GE(bytes.size(), 256u * 3);
    EXPECT_EQ(bytes[0], 128);
    for (int i = 0; i < 256 * 3 - 1; ++i) ASSERT_EQ(bytes[1 + i], b[i % 256]) << i;
    // 11111 bytes a second at 44100 samples a second: 3.97 samples each.
    std::size_t first = 0, last = 0;
    while (capture.samples[first] == 0) ++first;
    for (int changes = 0; changes < 256 * 3; ++last)
        changes += capture.samples[last] != capture.samples[last + 1];
    EXPECT_NEAR(static_cast<double>(last - first) / (256 * 3 - 1), 44100.0 / 11111, 0.01);
}

TEST_F(Playback, SignedSamplesAndSpeakerOff) {
    Capture capture;
    pc::set_host(&capture);
    auto *b = static_cast<uint8_t *>(farmalloc(4));
    const uint8_t signed_bytes[4] = {0x10, 0xF0, 0x00, 0x7F};
    std::memcpy(b, signed_bytes, 4);
    dma_program(1, 0x58, far2linear(b), 3);
    dsp_write(0xC6);
    dsp_write(0x10); // signed mono
    dsp_write(3);
    dsp_write(0);
    run_for(frame);
    std::vector<uint8_t> bytes = played_bytes(capture.samples);
    bytes.resize(5);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{128, 0x90, 0x70, 0x80, 0xFF}));
    dsp_write(0xD3);
    run_for(frame);
    capture.samples.clear();
    run_for(frame);
    ASSERT_FALSE(capture.samples.empty());
    for (int16_t s : capture.samples) ASSERT_EQ(s, 0);
}

TEST_F(Playback, ResetStopsOutputAndSilences) {
    Capture capture;
    pc::set_host(&capture);
    uint8_t *b = test_buffer(64);
    dma_program(1, 0x58, far2linear(b), 63);
    dsp_write(0x1C);
    run_for(static_cast<uint64_t>(ticks(100)));
    ASSERT_EQ(reset(), 0xAA);
    int before = interrupts;
    run_for(frame);
    capture.samples.clear();
    run_for(frame);
    EXPECT_EQ(interrupts, before);
    ASSERT_FALSE(capture.samples.empty());
    for (int16_t s : capture.samples) ASSERT_EQ(s, 0);
}

// A busy loop that idles stops at the start of every sample period, as it
// stops at device events: a program's loops keep their timing whether the
// card takes each byte on time or catches up later.
TEST_F(Playback, IdleStopsAtEverySamplePeriod) {
    uint8_t *b = test_buffer(64);
    dma_program(1, 0x58, far2linear(b), 63);
    for (uint8_t byte : {0x48, 63, 0}) dsp_write(byte);
    dsp_write(0x1C);
    const uint64_t start = pc::now() - 1; // the command's write
    std::vector<uint64_t> stops;
    while (pc::now() < start + static_cast<uint64_t>(ticks(200))) {
        pc::idle();
        stops.push_back(pc::now());
    }
    for (int n = 1; n < 200; ++n) {
        const uint64_t period = start + n * 90ull * pc::pit_hz / 1000000;
        const auto stop = std::lower_bound(stops.begin(), stops.end(), period);
        ASSERT_NE(stop, stops.end());
        EXPECT_LE(*stop - period, 3u) << n; // a block's end: after the routine's port accesses
    }
}

// Bytes the program writes while the card plays are heard from the next
// period the card takes after the write, also when the interrupt routine
// that writes them comes late: the periods before it played the old bytes.
uint8_t *late_buffer = nullptr;
void rewrite_isr() {
    for (int i = 0; i < 16; ++i) late_buffer[i] = static_cast<uint8_t>(200 + i);
    card_isr();
}

TEST_F(Playback, ALateRoutineChangesOnlyWhatComesAfterIt) {
    Capture capture;
    pc::set_host(&capture);
    late_buffer = test_buffer(16);
    setvect(0x0D, rewrite_isr);
    dma_program(1, 0x58, far2linear(late_buffer), 15);
    for (uint8_t byte : {0x48, 15, 0}) dsp_write(byte);
    disable();
    dsp_write(0x1C);
    run_for(static_cast<uint64_t>(ticks(16 + 5)) + 10); // the block ends; five more periods
    enable();
    run_for(static_cast<uint64_t>(ticks(16)) + frame);
    std::vector<uint8_t> bytes = played_bytes(capture.samples);
    ASSERT_GE(bytes.size(), 34u);
    EXPECT_EQ(bytes[0], 128);
    for (int i = 0; i < 16 + 6; ++i) EXPECT_EQ(bytes[1 + i], 20 + i % 16) << i;
    for (int i = 16 + 6; i < 32; ++i) EXPECT_EQ(bytes[1 + i], 200 + i % 16) << i;
}

// A driver that starts each single-cycle block from the interrupt keeps
// the card's rate exactly: the follow-on blocks count their periods on from
// the first, so 200 blocks end where 3200 periods end, not earlier.
void next_block_isr() {
    card_isr();
    for (uint8_t byte : {0x14, 15, 0}) dsp_write(byte);
}

TEST_F(Playback, SingleCycleBlocksKeepThePeriodClock) {
    uint8_t *b = test_buffer(16);
    dma_program(1, 0x58, far2linear(b), 15);
    setvect(0x0D, next_block_isr);
    for (uint8_t byte : {0x14, 15, 0}) dsp_write(byte);
    const uint64_t start = pc::now() - 1;
    run_for(static_cast<uint64_t>(ticks(16 * 200)) - 50);
    ASSERT_EQ(interrupts, 200);
    const uint64_t exact = 3199 * 90ull * pc::pit_hz / 1000000; // the last byte's period
    EXPECT_EQ(last_interrupt - start, exact);
}

// A byte's step through the output filter: half the held one, room for the
// filter's overshoot.
constexpr int filtered_step = 128;

// The level of a tone of `hz` in samples at the audio out's rate (Hann
// window, Goertzel).
double tone_level(const std::vector<int16_t> &samples, double hz) {
    const double w = 2 * std::numbers::pi * hz / pc::audio_rate();
    const std::size_t n = samples.size();
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
        const double s0 = samples[i] * hann + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2);
}

// The output filter: a tone the card plays at 22 222 Hz comes through
// whole, and its image above the card's Nyquist frequency (at 22 222 Hz
// less the tone) at least 60 dB below it. Held from sample to sample, the
// image is only about 20 dB down.
TEST_F(Playback, OutputFilterLeavesNoImages) {
    Capture capture;
    pc::set_host(&capture);
    pc::set_card_filter(true);
    for (uint8_t byte : {0x40, 256 - 45}) dsp_write(byte);
    const double rate = 1e6 / 45, tone = rate * 23 / 256; // 23 cycles in the buffer
    auto *b = static_cast<uint8_t *>(farmalloc(256));
    for (int i = 0; i < 256; ++i)
        b[i] = static_cast<uint8_t>(
            128 + std::lround(100 * std::sin(2 * std::numbers::pi * 23 * i / 256)));
    dma_program(1, 0x58, far2linear(b), 255);
    for (uint8_t byte : {0x48, 255, 0, 0x1C}) dsp_write(byte);
    run_for(pc::pit_hz / 2 + frame);
    const std::vector<int16_t> heard(capture.samples.begin() + pc::audio_rate() / 10,
                                     capture.samples.begin() + pc::audio_rate() * 4 / 10);
    const double wanted = tone_level(heard, tone), image = tone_level(heard, rate - tone);
    EXPECT_NEAR(wanted / (100 * filtered_step * heard.size() / 4.0), 1, 0.05); // the whole tone
    EXPECT_GT(20 * std::log10(wanted / image), 60) << wanted << " " << image;
}

// Where the samples pass `level`, in samples of the capture (interpolated
// between the two samples either side).
std::vector<double> crossings(const std::vector<int16_t> &samples, double level) {
    std::vector<double> found;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double a = samples[i - 1] - level, b = samples[i] - level;
        if ((a < 0) != (b < 0)) found.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    return found;
}

// Through the filter a step keeps its own time between two samples: the
// output passes halfway at the step's tick plus the filter's lag, the same
// for every step wherever it falls between the samples.
TEST_F(Playback, FilteredStepsKeepTheirTimeBetweenSamples) {
    Capture capture;
    pc::set_host(&capture);
    pc::set_card_filter(true);
    auto *b = static_cast<uint8_t *>(farmalloc(2));
    b[0] = 228; // steps up and down between 128 and 228
    b[1] = 128;
    dma_program(1, 0x58, far2linear(b), 1);
    constexpr int steps = 8;
    constexpr uint64_t apart = 10007; // 369.86 samples: each step falls elsewhere
    std::vector<uint64_t> ticks;
    for (int i = 0; i < steps; ++i) {
        run_for(apart);
        for (uint8_t byte : {0x14, 0}) dsp_write(byte);
        ticks.push_back(pc::now());
        dsp_write(0); // one byte, single-cycle: the DAC steps to it at this write
    }
    run_for(apart);
    pc::set_host(nullptr);
    const std::vector<double> halfway = crossings(capture.samples, 50 * filtered_step);
    ASSERT_EQ(halfway.size(), static_cast<std::size_t>(steps));
    const double per_tick = pc::audio_rate() / static_cast<double>(pc::pit_hz);
    const double lag = halfway[0] - ticks[0] * per_tick;
    for (int i = 1; i < steps; ++i) EXPECT_NEAR(halfway[i] - ticks[i] * per_tick, lag, 0.05) << i;
}

// Full-scale bytes through the filter: its overshoot never reaches the
// 16-bit limits. Squares of every width the card can make, and the filter's
// own worst bytes: each byte 255 or 0 as its period adds to one sample
// or takes from it (read from a step the filter answers), so that their
// overshoots all meet there.
class FullScale : public Playback {
  protected:
    // A looping block played through the filter at the card's time constant
    // and the given audio rate: what the audio out heard after 50 ms.
    std::vector<int16_t> heard(const std::vector<uint8_t> &bytes, uint8_t tc, uint32_t rate) {
        SetUp(); // a fresh machine
        Capture capture;
        pc::set_audio_rate(rate);
        pc::set_card_filter(true);
        pc::set_host(&capture);
        auto *b = static_cast<uint8_t *>(farmalloc(static_cast<uint32_t>(bytes.size())));
        std::copy(bytes.begin(), bytes.end(), b);
        const auto last = static_cast<uint16_t>(bytes.size() - 1);
        dma_program(1, 0x58, far2linear(b), last);
        for (uint8_t byte : {uint8_t{0x40}, tc, uint8_t{0x48}, static_cast<uint8_t>(last),
                             static_cast<uint8_t>(last >> 8), uint8_t{0x1C}})
            dsp_write(byte);
        run_for(pc::pit_hz / 4);
        pc::set_host(nullptr);
        return {capture.samples.begin() + rate / 20, capture.samples.end()};
    }
    static std::vector<uint8_t> square(int half) {
        std::vector<uint8_t> b(static_cast<std::size_t>(2 * half), 255);
        std::fill(b.begin(), b.begin() + half, 0);
        return b;
    }
    static void expect_inside(const std::vector<int16_t> &samples, double least_peak) {
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_GT(*low, -32768);
        EXPECT_LT(*high, 32767);
        EXPECT_GT(std::max(-*low, +*high), least_peak) << "the overshoot was there to be had";
    }
};

TEST_F(FullScale, SquaresStayInside16Bits) {
    const struct {
        uint8_t tc;
        uint32_t rate;
    } rates[] = {{256 - 50, 40000}, {256 - 45, 44100}, {256 - 22, 44100}, {256 - 90, 8000}};
    for (const auto &r : rates)
        for (int half : {1, 2, 3, 4, 6, 8, 64}) {
            SCOPED_TRACE(testing::Message()
                         << "tc " << int{r.tc} << " rate " << r.rate << " half " << half);
            expect_inside(heard(square(half), r.tc, r.rate), 0);
        }
}

TEST_F(FullScale, TheFiltersWorstBytesStayInside16Bits) {
    // 20 000 Hz into 40 000 Hz: a byte's period is two samples.
    constexpr uint8_t tc = 256 - 50;
    constexpr uint32_t rate = 40000;
    constexpr int half = 128; // far longer than a step's spread
    const std::vector<int16_t> steps = heard(square(half), tc, rate);
    // One step up, from the middle of a low half to the middle of a high one.
    const auto up = std::adjacent_find(steps.begin() + half, steps.end(),
                                       [](int16_t a, int16_t b) { return b > a + 100; });
    ASSERT_NE(up, steps.end());
    const auto from = up - half;
    const double low = from[0], high = from[2 * half - 1];
    std::vector<double> rise(2 * half); // the step's answer, 0 to 1
    for (int i = 0; i < 2 * half; ++i) rise[i] = (from[i] - low) / (high - low);
    // A byte j periods before the last one adds rise[m] - rise[m - 2] at m
    // = the last sample less 2j; the worst bytes follow its sign.
    std::vector<uint8_t> worst(half, 128);
    double gain = 0;
    for (int j = 0; j < half; ++j) {
        const int m = 2 * half - 1 - 2 * j;
        const double adds = rise[m] - rise[m - 2];
        worst[half - 1 - j] = adds > 0 ? 255 : 0;
        gain += std::abs(adds);
    }
    ASSERT_GT(gain, 1.5) << "the filter overshoots";
    const double full = high - low; // 255 less 0, settled
    for (bool inverted : {false, true}) {
        std::vector<uint8_t> bytes = worst;
        if (inverted)
            for (uint8_t &b : bytes) b = 255 - b;
        SCOPED_TRACE(inverted ? "inverted" : "as found");
        expect_inside(heard(bytes, tc, rate), 0.9 * gain * full / 2);
    }
}

// Changes the output filter starts afresh from, made late in a run: a new
// audio rate, the filter switched on, a host back after 3/8 s (4166 periods
// at 11 111 Hz, a few more steps than the card keeps for a host: the
// oldest are dropped, and the newest are due at once). From 10 ms after
// the change (when the steps under way have passed) the audio out hears
// exactly what it hears when the change came before the card played.
class LateChange : public Playback {
  protected:
    struct Case {
        const char *what;
        bool filter;     // on before the change
        void (*leave)(); // 3/8 s before the change, if any
        void (*change)(Capture &);
    };
    // A looping block played for a second and a half, with the change made
    // before the block or after a second: what is heard from then on.
    std::vector<int16_t> heard_at_the_end(const Case &c, bool late) {
        SetUp(); // a fresh machine
        Capture capture;
        pc::set_card_filter(c.filter);
        pc::set_host(&capture);
        if (!late && c.leave) c.leave();
        if (!late) c.change(capture);
        uint8_t *b = test_buffer(256);
        dma_program(1, 0x58, far2linear(b), 255);
        for (uint8_t byte : {0x48, 255, 0, 0x1C}) dsp_write(byte);
        run_for(pc::pit_hz * 5 / 8);
        if (late && c.leave) c.leave();
        run_for(pc::pit_hz * 3 / 8);
        if (late) c.change(capture);
        run_for(pc::pit_hz / 2);
        pc::set_host(nullptr);
        const std::size_t n = pc::audio_rate() * 49 / 100;
        if (capture.samples.size() < n) return {};
        return {capture.samples.end() - static_cast<std::ptrdiff_t>(n), capture.samples.end()};
    }
};

TEST_F(LateChange, SoundsAsIfMadeFirst) {
    const Case cases[] = {
        {"a new audio rate", true, nullptr, [](Capture &) { pc::set_audio_rate(48000); }},
        {"the filter switched on", false, nullptr, [](Capture &) { pc::set_card_filter(true); }},
        {"a host back", true, [] { pc::set_host(nullptr); }, [](Capture &c) { pc::set_host(&c); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int16_t> early = heard_at_the_end(c, false);
        const std::vector<int16_t> late = heard_at_the_end(c, true);
        ASSERT_FALSE(early.empty());
        ASSERT_EQ(late.size(), early.size());
        std::size_t same = 0;
        while (same < early.size() && late[same] == early[same]) ++same;
        EXPECT_EQ(same, early.size()) << "samples alike before the first that differs";
    }
}

} // namespace
