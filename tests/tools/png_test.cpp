/*
 * Encodes a tiny palette picture as PNG and takes the result apart again: signature, chunks and
 * checksums first, then the inflated scan lines. zlib serves as the independent reader for both
 * checksum and data. A second test expects an empty result for input that cannot be encoded.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "png.h"

namespace {

uint32_t be32(const std::vector<uint8_t> &d, std::size_t at) {
    // The first byte is cast before its shift because a promoted int could overflow at 24 bits.
    return static_cast<uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
}

TEST(Png, WritesScaledRgbScanLines) {
    pcx::Image img;
    img.width = 2;
    img.height = 1;
    img.pixels = {1, 2};
    img.palette[3] = 10, img.palette[4] = 20, img.palette[5] = 30;
    img.palette[6] = 200, img.palette[7] = 100, img.palette[8] = 50;
    std::vector<uint8_t> f = png::from_pcx(img, 2);
    // Signature 8, IHDR 12 + 13, then 12 bytes of framing each for IDAT and IEND; the image data
    // must add more.
    ASSERT_GT(f.size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 8),
              std::vector<uint8_t>({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

    // Walk the chunks, checking each checksum; keep the header and data.
    std::vector<uint8_t> header, data;
    std::vector<std::string> order;
    for (std::size_t at = 8; at < f.size();) {
        uint32_t len = be32(f, at);
        ASSERT_LE(at + 12 + len, f.size());
        std::string type(f.begin() + at + 4, f.begin() + at + 8);
        order.push_back(type);
        // The checksum covers the four type bytes and the body, but not the length.
        EXPECT_EQ(crc32(0, f.data() + at + 4, len + 4), be32(f, at + 8 + len)) << type;
        std::vector<uint8_t> body(f.begin() + at + 8, f.begin() + at + 8 + len);
        (type == "IHDR" ? header : data)
            .insert((type == "IHDR" ? header : data).end(), body.begin(), body.end());
        at += 12 + len;
    }
    EXPECT_EQ(order, std::vector<std::string>({"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(be32(header, 0), 4u);
    EXPECT_EQ(be32(header, 4), 2u);
    EXPECT_EQ(header[8], 8); // bit depth
    EXPECT_EQ(header[9], 2); // RGB

    // Two rows, each a filter byte and four RGB pixels: 26 bytes.
    std::vector<uint8_t> raw(2 * (1 + 4 * 3));
    uLongf size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &size, data.data(), data.size()), Z_OK);
    ASSERT_EQ(size, raw.size());
    // The leading 0 means unfiltered; scale 2 doubles each pixel across and repeats the row.
    const std::vector<uint8_t> line = {0, 10, 20, 30, 10, 20, 30, 200, 100, 50, 200, 100, 50};
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 13), line);
    EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 13, raw.end()), line);
}

TEST(Png, RefusesEmptyPicturesAndBadScales) {
    pcx::Image img;
    EXPECT_TRUE(png::from_pcx(img, 1).empty());
    img.width = img.height = 1;
    img.pixels = {0};
    EXPECT_TRUE(png::from_pcx(img, 0).empty());
    img.pixels.clear(); // fewer pixels than the size says
    EXPECT_TRUE(png::from_pcx(img, 1).empty());
}

} // namespace
