// The PCX codec on its own: exact bytes, round trips and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "kit/pcx.h"

namespace {

pcx::Image pattern(int w, int h) {
    pcx::Image im;
    im.width = w;
    im.height = h;
    im.pixels.resize(static_cast<std::size_t>(w) * h);
    // Long runs, single pixels and values that need a run escape.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.pixels[y * w + x] =
                static_cast<uint8_t>(x < w / 3 ? y : (x * 7 + y * 13) ^ (x >> 4));
    for (int i = 0; i < 768; ++i) im.palette[i] = static_cast<uint8_t>(255 - i % 256);
    return im;
}

uint16_t get16(const std::vector<uint8_t> &f, int at) {
    return f[at] | (f[at + 1] << 8);
}

TEST(PcxCodec, EncodesHeaderPaddingRunsAndTrailer) {
    pcx::Image im;
    im.width = 3;
    im.height = 1;
    im.pixels = {5, 5, 0xC5};
    im.palette[0] = 0x11;
    im.palette[767] = 0x22;
    const auto f = pcx::encode(im);
    ASSERT_EQ(f.size(), 128u + 5u + 769u);
    EXPECT_EQ(f[0], 0x0A);
    EXPECT_EQ(f[1], 5);
    EXPECT_EQ(f[2], 1);
    EXPECT_EQ(f[3], 8);
    EXPECT_EQ(get16(f, 4), 0);
    EXPECT_EQ(get16(f, 8), 2);  // xmax
    EXPECT_EQ(get16(f, 10), 0); // ymax
    EXPECT_EQ(f[65], 1);
    EXPECT_EQ(get16(f, 66), 4); // bytes per line, even
    // A run of two fives, an escaped 0xC5, then the zero pad byte.
    const std::vector<uint8_t> body(f.begin() + 128, f.begin() + 133);
    EXPECT_EQ(body, (std::vector<uint8_t>{0xC2, 5, 0xC1, 0xC5, 0}));
    EXPECT_EQ(f[133], 0x0C);
    EXPECT_EQ(f[134], 0x11);
    EXPECT_EQ(f.back(), 0x22);
}

TEST(PcxCodec, RunsNeverExceedSixtyThree) {
    pcx::Image im;
    im.width = 200;
    im.height = 1;
    im.pixels.assign(200, 7);
    const auto f = pcx::encode(im);
    // 63 + 63 + 63 + 11 pixels, then nothing for the even width.
    const std::vector<uint8_t> body(f.begin() + 128, f.end() - 769);
    EXPECT_EQ(body, (std::vector<uint8_t>{0xFF, 7, 0xFF, 7, 0xFF, 7, 0xCB, 7}));
}

TEST(PcxCodec, RejectsImagesItCannotWrite) {
    pcx::Image im;
    EXPECT_TRUE(pcx::encode(im).empty()); // 0 x 0
    im.width = 4;
    im.height = 2;
    im.pixels.resize(7); // one short
    EXPECT_TRUE(pcx::encode(im).empty());
    im = pattern(4097, 1);
    EXPECT_TRUE(pcx::encode(im).empty());
}

TEST(PcxCodec, RoundTripsLargeAndOddSizes) {
    for (auto [w, h] : {std::pair{1024, 768}, {1, 1}, {3, 5}, {19, 19}, {801, 3}, {64, 2}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const pcx::Image im = pattern(w, h);
        const auto f = pcx::encode(im);
        pcx::Image back;
        ASSERT_TRUE(pcx::decode(f.data(), f.size(), back));
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.pixels, im.pixels);
        EXPECT_EQ(back.palette, im.palette);
    }
}

// Files from other writers: an origin other than 0, runs across scan
// lines and wider padding are all read.
TEST(PcxCodec, DecodesOffsetOriginAndRunsAcrossLines) {
    std::vector<uint8_t> f(128, 0);
    f[0] = 0x0A, f[1] = 5, f[2] = 1, f[3] = 8, f[65] = 1;
    f[4] = 10, f[8] = 12; // x 10..12: three pixels
    f[6] = 3, f[10] = 4;  // y 3..4: two lines
    f[66] = 4;
    for (uint8_t b : {0xC6, 9, 0xC2, 0xD0}) f.push_back(b); // 6 x 9 then 2 x 0xD0
    f.push_back(0x0C);
    f.resize(f.size() + 768, 0x33);
    pcx::Image im;
    ASSERT_TRUE(pcx::decode(f.data(), f.size(), im));
    EXPECT_EQ(im.width, 3);
    EXPECT_EQ(im.height, 2);
    // Line 0 is 9 9 9 + pad 9; line 1 is 9 9 0xD0 + pad 0xD0.
    EXPECT_EQ(im.pixels, (std::vector<uint8_t>{9, 9, 9, 9, 9, 0xD0}));
    EXPECT_EQ(im.palette[5], 0x33);
}

struct Damage {
    const char *name;
    void (*apply)(std::vector<uint8_t> &f);
};

TEST(PcxCodec, RejectsDamagedFiles) {
    const Damage cases[] = {
        {"empty", [](std::vector<uint8_t> &f) { f.clear(); }},
        {"truncated header", [](std::vector<uint8_t> &f) { f.resize(100); }},
        {"header only", [](std::vector<uint8_t> &f) { f.resize(128); }},
        {"truncated body",
         [](std::vector<uint8_t> &f) { f.erase(f.begin() + 140, f.end() - 769); }},
        {"missing palette", [](std::vector<uint8_t> &f) { f.erase(f.end() - 769, f.end()); }},
        {"palette mark wrong", [](std::vector<uint8_t> &f) { f[f.size() - 769] = 0x0B; }},
        {"run past the end",
         [](std::vector<uint8_t> &f) {
             // Replace the body with runs that overshoot the picture.
             std::vector<uint8_t> tail(f.end() - 769, f.end());
             f.resize(128);
             for (int i = 0; i < 200; ++i) f.insert(f.end(), {0xFF, 1});
             f.insert(f.end(), tail.begin(), tail.end());
         }},
        {"run count zero", [](std::vector<uint8_t> &f) { f[128] = 0xC0; }},
        {"run byte missing",
         [](std::vector<uint8_t> &f) {
             std::vector<uint8_t> tail(f.end() - 769, f.end());
             f.resize(128);
             f.push_back(0xC3);
             f.insert(f.end(), tail.begin(), tail.end());
         }},
        {"huge width",
         [](std::vector<uint8_t> &f) { f[8] = 0xFF, f[9] = 0xFF, f[66] = 0, f[67] = 0; }},
        {"huge height", [](std::vector<uint8_t> &f) { f[10] = 0x00, f[11] = 0x10; }},
        {"xmax below xmin", [](std::vector<uint8_t> &f) { f[4] = 50; }},
        {"line shorter than width", [](std::vector<uint8_t> &f) { f[66] = 2; }},
        {"not a pcx", [](std::vector<uint8_t> &f) { f[0] = 'B'; }},
        {"not 8 bits", [](std::vector<uint8_t> &f) { f[3] = 4; }},
        {"three planes", [](std::vector<uint8_t> &f) { f[65] = 3; }},
        {"uncompressed", [](std::vector<uint8_t> &f) { f[2] = 0; }},
        {"old version", [](std::vector<uint8_t> &f) { f[1] = 3; }},
    };
    const auto good = pcx::encode(pattern(19, 19));
    for (const Damage &d : cases) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> f = good;
        d.apply(f);
        pcx::Image im = pattern(2, 2);
        // An exact-size copy, so a read past the end shows under the sanitizers.
        auto *copy = new uint8_t[f.size() + 1];
        std::memcpy(copy, f.data(), f.size());
        EXPECT_FALSE(pcx::decode(copy, f.size(), im));
        delete[] copy;
        EXPECT_EQ(im.width, 2) << "output changed on failure";
    }
}

} // namespace
