// The DAC palette: loads, fades in virtual time, and pictures' palettes.
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit/pcx.h"
#include "kit_fixture.h"
#include "pc/vga.h"

namespace {

// Checks palette loads and fades by comparing all 256 DAC entries with generated palettes. A test
// first loads a known palette, then runs a load or fade, so stray writes outside the range show as
// well as wrong values inside it. Fades block while virtual time moves on, so their length is read
// from the machine clock before and after, in units of this frame. The last test takes the palette
// through a saved picture file instead.
constexpr uint64_t frame = pc::pit_hz / 70;

RGB dac(int i) {
    const uint8_t *d = pc::vga_dac();
    return {d[3 * i], d[3 * i + 1], d[3 * i + 2]};
}

bool same(RGB a, RGB b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

struct Palette {
    RGB e[256];
};

// Neighbouring entries and the three channels differ, so a shifted index or swapped channel is
// noticed. The modulo keeps levels within 6 bits: entry 10 of ramp(17) is {27, 47, 6}.
Palette ramp(int seed) {
    Palette p;
    for (int i = 0; i < 256; ++i)
        p.e[i] = {static_cast<uint8_t>((i + seed) % 64), static_cast<uint8_t>((i * 3 + seed) % 64),
                  static_cast<uint8_t>((255 - i + seed) % 64)};
    return p;
}

// Entries first..last hold p, all others hold q.
void expect_dac(const Palette &p, int first, int last, const Palette &q) {
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(same(dac(i), i >= first && i <= last ? p.e[i] : q.e[i])) << "entry " << i;
}

using PaletteTest = KitTest;

TEST_F(PaletteTest, PalsetLoadsOnlyItsRange) {
    const Palette a = ramp(0), b = ramp(17);
    palset(a.e, 0, 255);
    expect_dac(a, 0, 255, a);
    // DAC entry i comes from element i of the array, so entry 10 gets b.e[10], not b.e[0].
    palset(b.e, 10, 12);
    expect_dac(b, 10, 12, a);
    palset(b.e, 200, 100); // empty range
    expect_dac(b, 10, 12, a);
    palset(b.e, -5, 300); // clamped to the DAC
    expect_dac(b, 0, 255, b);
}

TEST_F(PaletteTest, FadesLandExactlyOnTargetOneStepPerRetrace) {
    const Palette from = ramp(5), to = ramp(40), outside = ramp(23);
    Palette black{};
    for (int speed : {1, 3, 8, 10, 63, 64, 500, -10, INT_MIN}) {
        SCOPED_TRACE(speed);
        // INT_MIN is handled apart because its absolute value does not fit in an int.
        const int s = speed == INT_MIN ? 64 : std::min(std::abs(speed), 64);
        // Rounded up, since a last partial step still takes a retrace: speed 3 gives 66 / 3 = 22
        // steps, speed 10 gives 7, and 64 or more gives 1.
        const uint64_t steps = (64 + s - 1) / s;
        palset(outside.e, 0, 255);
        uint64_t start = pc::now();
        palchgauto(from.e, to.e, 16, 239, speed);
        uint64_t took = pc::now() - start;
        expect_dac(to, 16, 239, outside);
        // A fade may start anywhere within a frame, so its first wait can be short; hence one
        // frame of slack either way.
        EXPECT_GE(took, (steps - 1) * frame);
        EXPECT_LE(took, (steps + 1) * frame);

        // For palioauto the sign picks the direction, negative fading out to black, so only
        // positive speeds go on to be negated here.
        if (speed < 0) continue;
        palioauto(to.e, 0, 255, -speed);
        expect_dac(black, 0, 255, black);
        start = pc::now();
        palioauto(to.e, 0, 255, speed);
        took = pc::now() - start;
        expect_dac(to, 0, 255, to);
        EXPECT_GE(took, (steps - 1) * frame);
    }
}

// Samples DAC entry 1 once per frame while a fade runs.
std::vector<int> seen;
void sample() {
    seen.push_back(dac(1).r);
    // Reschedules itself, up to 40 samples, so one call from the test covers the whole fade.
    if (seen.size() < 40) pc::schedule(pc::now() + frame, sample);
}

TEST_F(PaletteTest, FadeInRisesThroughIntermediateLevels) {
    Palette white;
    for (RGB &e : white.e) e = {63, 63, 63};
    Palette black{};
    palset(black.e, 0, 255);
    seen.clear();
    pc::schedule(pc::now() + frame / 2, sample);
    palioauto(white.e, 0, 255, 4); // 16 steps
    ASSERT_GE(seen.size(), 12u);
    int between = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    for (int v : seen) between += v > 0 && v < 63;
    // Of 16 steps the last lands on 63, which leaves about 15 levels in between; 12 allows for
    // sampling that misses a few.
    EXPECT_GE(between, 12);
    EXPECT_EQ(dac(1).r, 63);
}

TEST_F(PaletteTest, SpeedZeroLoadsAtOnce) {
    const Palette a = ramp(9), b = ramp(30);
    const uint64_t start = pc::now();
    palioauto(a.e, 0, 255, 0);
    expect_dac(a, 0, 255, a);
    palchgauto(a.e, b.e, 0, 255, 0);
    expect_dac(b, 0, 255, b);
    EXPECT_LT(pc::now() - start, frame);
}

TEST_F(PaletteTest, PicturesSaveTheDacAndLoadWithoutTouchingIt) {
    Palette p{};
    p.e[0] = {63, 32, 1};
    p.e[255] = {0, 16, 62};
    palset(p.e, 0, 255);
    drwpoint(SET, 255, 0, 0);
    const std::string path = testing::TempDir() + "kit_palette.pcx";
    ASSERT_EQ(pcxmake(0, 0, 3, 3, path.c_str()), 1);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    pcx::Image im;
    ASSERT_TRUE(pcx::decode(bytes.data(), bytes.size(), im));
    // 6-bit levels widened to 8 bits: 63 -> 255, 32 -> 130, 1 -> 4.
    EXPECT_EQ(im.palette[0], 255);
    EXPECT_EQ(im.palette[1], 130);
    EXPECT_EQ(im.palette[2], 4);
    // Entry 255 starts at 3 * 255 = 765. The top bits refill the low ones: 16 -> 64 + 1 = 65 and
    // 62 -> 248 + 3 = 251.
    EXPECT_EQ(im.palette[765], 0);
    EXPECT_EQ(im.palette[766], 65);
    EXPECT_EQ(im.palette[767], 251);

    const Palette other = ramp(3);
    palset(other.e, 0, 255);
    ASSERT_EQ(pcxput(SET, 10, 10, path.c_str()), 1);
    EXPECT_EQ(getpoint(10, 10), 255);
    expect_dac(other, 0, 255, other);
    std::remove(path.c_str());
}

} // namespace
