/*
 * Reads console fonts and builds the game's font block from them. load unpacks a file and hands
 * the bytes to parse, which tells PSF1 from PSF2 by the first bytes and fills a Font with the
 * bitmaps and, if there is a table, a map from code points to glyph numbers. font_block then looks
 * for codes 1 to 255 in the fonts, in the order given. clear_bottom_rows works on the finished
 * block: width, height, then 16 bytes for each code.
 */
#include "psf.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "cp437.h"

namespace psf {

namespace {

// The caller must know that d reaches at + 3. The top byte is made unsigned first because 0x80 or
// more shifted by 24 does not fit an int.
uint32_t le32(const std::vector<uint8_t> &d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// PSF1 table: per glyph, 16-bit code points; 0xFFFE starts a sequence
// (which we skip), 0xFFFF ends the glyph's entry.
bool table16(const std::vector<uint8_t> &d, std::size_t at, Font &f) {
    for (int g = 0; g < f.count; ++g) {
        bool sequence = false;
        for (;;) {
            if (at + 2 > d.size()) return false;
            unsigned v = d[at] | d[at + 1] << 8;
            at += 2;
            if (v == 0xFFFF) break;
            if (v == 0xFFFE)
                sequence = true;
            else if (!sequence)
                f.glyph_of.emplace(v, g);
        }
    }
    return true;
}

// PSF2 table: per glyph, UTF-8 characters; 0xFE starts a sequence, 0xFF
// ends the glyph's entry.
bool table8(const std::vector<uint8_t> &d, std::size_t at, Font &f) {
    for (int g = 0; g < f.count; ++g) {
        bool sequence = false;
        for (;;) {
            if (at >= d.size()) return false;
            uint8_t b = d[at];
            if (b == 0xFF) {
                ++at;
                break;
            }
            if (b == 0xFE) {
                sequence = true;
                ++at;
                continue;
            }
            // The lead byte tells how many continuation bytes follow; one from 0x80 to 0xBF cannot
            // lead, gives -1 and fails the table.
            int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
            if (extra < 0 || at + extra >= d.size()) return false;
            // The mask strips the length bits. For C3 A9, extra is 1, 0xC3 & 0x1F is 3, and 3 << 6
            // | 0x29 makes U+00E9.
            char32_t v = extra == 0 ? b : b & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) {
                if ((d[at + k] & 0xC0) != 0x80) return false;
                v = v << 6 | (d[at + k] & 0x3F);
            }
            at += 1 + extra;
            // emplace leaves an existing entry alone, so a character listed for two glyphs stays
            // with the lower-numbered one, as in table16.
            if (!sequence) f.glyph_of.emplace(v, g);
        }
    }
    return true;
}

} // namespace

bool parse(const std::vector<uint8_t> &d, Font &out, std::string &error) {
    // Everything is gathered in a local Font and moved to out at the very end, so out is unchanged
    // on failure.
    Font f;
    std::size_t at = 0;
    bool has_table = false, psf1 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        psf1 = true;
        f.count = d[2] & 1 ? 512 : 256;
        has_table = d[2] & 6;
        f.width = 8;
        f.height = d[3];
        f.row_bytes = 1;
        at = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        uint32_t header = le32(d, 8), count = le32(d, 16), charsize = le32(d, 20);
        f.height = static_cast<int>(le32(d, 24));
        f.width = static_cast<int>(le32(d, 28));
        has_table = le32(d, 12) & 1;
        // These limits keep the sizes below small: at most 65536 glyphs of 64 rows of 8 bytes, 32
        // MiB. A width or height too big for an int turns negative and is refused as well.
        if (f.width < 1 || f.width > 64 || f.height < 1 || f.height > 64 || count < 1 ||
            count > 65536 || header < 32 || header > d.size()) {
            error = "implausible PSF2 header";
            return false;
        }
        f.count = static_cast<int>(count);
        f.row_bytes = (f.width + 7) / 8;
        if (charsize != static_cast<uint32_t>(f.row_bytes * f.height)) {
            error = "PSF2 glyph size does not match its width and height";
            return false;
        }
        at = header;
    } else {
        error = "not a PSF font";
        return false;
    }
    if (f.height < 1) {
        error = "glyph height 0";
        return false;
    }
    std::size_t bytes = static_cast<std::size_t>(f.count) * f.height * f.row_bytes;
    // at is never beyond d.size() here, so the subtraction cannot wrap around.
    if (d.size() - at < bytes) {
        error = "glyphs cut short";
        return false;
    }
    f.glyphs.assign(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + bytes));
    at += bytes;
    if (has_table && !(psf1 ? table16(d, at, f) : table8(d, at, f))) {
        error = "broken Unicode table";
        return false;
    }
    out = std::move(f);
    return true;
}

Font load(const std::string &path) {
    gzFile in = gzopen(path.c_str(), "rb"); // reads plain files as they are
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> data;
    uint8_t buffer[16384];
    int n;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
    // The outcome is kept so that the file is closed before the throw.
    bool failed = n < 0;
    gzclose(in);
    if (failed) throw std::runtime_error("cannot read " + path);
    Font f;
    std::string error;
    if (!parse(data, f, error)) throw std::runtime_error(path + ": " + error);
    return f;
}

bool font_block(const std::vector<Font> &fonts, std::vector<uint8_t> &block,
                std::vector<int> &missing, std::string &error) {
    if (fonts.empty()) {
        error = "no font given";
        return false;
    }
    const int width = fonts[0].width, height = fonts[0].height;
    for (const Font &f : fonts) {
        if (f.width > 8 || f.height > 16) {
            error = "glyphs larger than 8 x 16";
            return false;
        }
        if (f.width != width || f.height != height) {
            error = "fonts of different sizes";
            return false;
        }
    }
    // Code 0 and codes that no font has keep these zeros and so stay blank.
    block.assign(block_size, 0);
    block[0] = static_cast<uint8_t>(width);
    block[1] = static_cast<uint8_t>(height);
    missing.clear();
    for (int code = 1; code < 256; ++code) {
        const Font *source = nullptr;
        int glyph = -1;
        for (const Font &f : fonts) {
            if (f.glyph_of.empty()) {
                // No table: the font is taken to be in code page order.
                if (code < f.count) source = &f, glyph = code;
            } else {
                // Both the character and its lookalike are tried before the next font, so a
                // lookalike in an earlier font wins over the exact character in a later one.
                auto it = f.glyph_of.find(cp437::unicode[code]);
                if (it == f.glyph_of.end())
                    it = f.glyph_of.find(cp437::lookalike(cp437::unicode[code]));
                if (it != f.glyph_of.end()) source = &f, glyph = it->second;
            }
            if (source) break;
        }
        if (!source) {
            missing.push_back(code);
            continue;
        }
        const uint8_t *rows = source->glyphs.data() +
                              static_cast<std::size_t>(glyph) * source->height * source->row_bytes;
        // The width is at most 8, so the first byte of a row holds all of it. Code 65 starts at 2
        // + 16 * 65 = 1042.
        for (int r = 0; r < height; ++r) block[2 + 16 * code + r] = rows[r * source->row_bytes];
    }
    return true;
}

int clear_bottom_rows(std::vector<uint8_t> &block) {
    // Codes 0xB0 to 0xDF are code page 437's shades, lines and blocks, which have to stay in place
    // to join their neighbours.
    auto text = [](int code) { return code < 0xB0 || code > 0xDF; };
    int last = 0;
    for (int code = ' '; code <= '~'; ++code)
        for (int r = 0; r < 16; ++r)
            if (block[2 + 16 * code + r]) last = std::max(last, r);
    // Printable ASCII alone decides the lift, though all text glyphs move by it. If its lowest
    // used row is 15, the lift is 2: row 2 becomes row 0, the old top two rows are dropped, and
    // rows 14 and 15 end up clear.
    int lift = std::max(0, last - 13);
    if (lift == 0) return 0;
    for (int code = 0; code < 256; ++code) {
        if (!text(code)) continue;
        uint8_t *g = block.data() + 2 + 16 * code;
        // The ranges overlap, which std::copy allows because the target begins before the source.
        std::copy(g + lift, g + 16, g);
        std::fill(g + 16 - lift, g + 16, 0);
    }
    return lift;
}

} // namespace psf
