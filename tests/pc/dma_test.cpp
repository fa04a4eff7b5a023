// The 8237 pair through its ports, and the bytes it hands the sound card.
#include "card_fixture.h"

namespace {

using Dma = Machine;

uint16_t read_word(uint16_t port) {
    uint8_t low = inportb(port);
    return static_cast<uint16_t>(low | inportb(port) << 8);
}

// Address and count go low byte then high byte by the flip-flop, which
// port 0x0C (0xD8) clears; both controllers alike.
TEST_F(Dma, FlipFlopOrdersTheBytes) {
    struct Ports {
        uint16_t address, count, flip_flop;
    } controllers[] = {{0x02, 0x03, 0x0C}, {0xC4, 0xC6, 0xD8}};
    for (const Ports &p : controllers) {
        outportb(p.flip_flop, 0);
        outportb(p.address, 0x34);
        outportb(p.address, 0x12);
        outportb(p.count, 0x78);
        outportb(p.count, 0x56);
        outportb(p.flip_flop, 0);
        EXPECT_EQ(read_word(p.address), 0x1234);
        EXPECT_EQ(read_word(p.count), 0x5678);
        inportb(p.address); // leaves the flip-flop on the high byte
        outportb(p.flip_flop, 0);
        EXPECT_EQ(inportb(p.address), 0x34);
    }
}

TEST_F(Dma, PageRegistersPerChannel) {
    const uint16_t pages[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};
    for (int ch = 0; ch < 8; ++ch) outportb(pages[ch], static_cast<uint8_t>(0x10 + ch));
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(inportb(pages[ch]), 0x10 + ch);
}

class DmaPlayback : public Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        pc::set_host(&capture);
        pc::set_card_filter(false); // each byte held for its period, as the card sends it
        dsp_reset();
        ASSERT_EQ(dsp_read(), 0xAA);
        dsp_write(0xD1);
        dsp_write(0x40);
        dsp_write(256 - 90);
    }
    // What the card plays of n bytes in one single-cycle block.
    std::vector<uint8_t> play(int n) {
        dsp_write(0x14);
        dsp_write(static_cast<uint8_t>(n - 1));
        dsp_write(static_cast<uint8_t>((n - 1) >> 8));
        run_for(n * 90ull * pc::pit_hz / 1000000 + pc::pit_hz / pc::host_frame_hz + 1);
        std::vector<uint8_t> bytes = played_bytes(capture.samples);
        bytes.erase(bytes.begin()); // the silence before
        return bytes;
    }
    Capture capture;
};

// The address wraps within its 64 KB page; the page does not count.
TEST_F(DmaPlayback, AddressWrapsWithinItsPage) {
    auto *block = static_cast<uint8_t *>(farmalloc(0x30000));
    uint32_t linear = far2linear(block);
    uint32_t page_end = (linear + 0x1FFFF) & ~0xFFFFu; // a page boundary inside the block
    uint8_t *at_end = block + (page_end - linear);
    uint8_t *page_start = at_end - 0x10000;
    for (int i = 0; i < 4; ++i) {
        at_end[i - 4] = static_cast<uint8_t>(10 + i); // last bytes of the page
        page_start[i] = static_cast<uint8_t>(50 + i); // first bytes of the same page
        at_end[i] = static_cast<uint8_t>(90 + i);     // next page: never read
    }
    dma_program(1, 0x48, page_end - 4, 7);
    EXPECT_EQ(play(8), (std::vector<uint8_t>{10, 11, 12, 13, 50, 51, 52, 53}));
}

TEST_F(DmaPlayback, DecrementingAddress) {
    auto *b = static_cast<uint8_t *>(farmalloc(8));
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(30 + i);
    dma_program(1, 0x48 | 0x20, far2linear(b + 7), 7);
    EXPECT_EQ(play(8), (std::vector<uint8_t>{37, 36, 35, 34, 33, 32, 31, 30}));
}

// Below the far heap there is no memory for the controller: open bus.
TEST_F(DmaPlayback, OutsideTheArenaReadsFF) {
    dma_program(1, 0x48, 0x100, 3);
    EXPECT_EQ(play(4), (std::vector<uint8_t>{0xFF}));
}

// Terminal count: single-cycle masks the channel, auto-initialise reloads
// address and count; status bits tell it once.
TEST_F(DmaPlayback, TerminalCount) {
    auto *b = static_cast<uint8_t *>(farmalloc(8));
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(60 + i);
    dma_program(1, 0x48, far2linear(b), 3);
    EXPECT_EQ(play(6), (std::vector<uint8_t>{60, 61, 62, 63})); // then the DSP waits
    EXPECT_EQ(inportb(0x08) & 0x02, 0x02);
    EXPECT_EQ(inportb(0x08) & 0x02, 0);

    capture.samples.clear();
    dma_program(1, 0x58, far2linear(b), 3);
    EXPECT_EQ(play(10), (std::vector<uint8_t>{60, 61, 62, 63, 60, 61, 62, 63, 60, 61}));
    outportb(0x0C, 0);
    EXPECT_EQ(read_word(0x02), (far2linear(b) + 2) & 0xFFFF);
    EXPECT_EQ(read_word(0x03), 1);
}

// An 8-bit card gets nothing through a 16-bit channel.
TEST_F(DmaPlayback, SixteenBitChannelsServeNoByteDevice) {
    pc::SoundCard card;
    card.dma = 5;
    pc::set_sound_card(card);
    dsp_reset();
    ASSERT_EQ(dsp_read(), 0xAA);
    dsp_write(0xD1);
    auto *b = static_cast<uint8_t *>(farmalloc(8));
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(60 + i);
    dma_program(1, 0x48, far2linear(b), 3); // the same channel on the first controller
    outportb(0xD4, 1);
    outportb(0xD6, 0x48 + 1);
    outportb(0xD4, 1 & 3);
    EXPECT_TRUE(play(4).empty());
}

} // namespace
