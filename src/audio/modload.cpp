// Loading a MOD file into its record.
#include <cstdio>
#include <cstring>

#include "audio/mod.h"
#include "pc/dos.h"
#include "pc/dosfile.h"

namespace {

// Reads a MOD with 15 or 31 samples into one far heap record and separate far heap blocks for its
// patterns and sample data. LoadMod opens the file and readmod fills the record, header first,
// because the header gives the number and sizes of the blocks that follow. A step that fails
// writes its message and returns false, and LoadMod then frees what was allocated so far. ModSize
// runs the same header code on a record of its own and only adds up the sizes.
constexpr long signature_at = 1080;

uint16_t bigendian(const uint8_t *b) {
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

bool read(std::FILE *f, void *to, std::size_t bytes) {
    return std::fread(to, 1, bytes, f) == bytes;
}

// Writes a message into the caller's buffer; always false.
template <class... Args> bool fail(char *err, const char *format, Args... args) {
    std::snprintf(err, mod_errsize, format, args...);
    return false;
}

// Fills in one sample header (30 bytes as stored) with its loop kept inside the sample.
void sampleheader(MOD *m, int i, const uint8_t *h) {
    std::memcpy(m->sample_name[i], h, 22);
    // Lengths are stored in 16-bit words. Above 0x7FFF words the doubled value wraps here, so
    // readheader checks the word count itself.
    m->slength[i] = static_cast<uint16_t>(bigendian(h + 22) * 2);
    // The low nibble is a signed four-bit number: 7 stays 7, 8 becomes -8 and 15 becomes -1.
    m->finetune[i] = static_cast<int8_t>((h[24] & 0x0F) >= 8 ? (h[24] & 0x0F) - 16 : h[24] & 0x0F);
    m->volume[i] = h[25] > 64 ? 64 : h[25];
    uint32_t start = bigendian(h + 26) * 2u, length = bigendian(h + 28) * 2u;
    if (length == 2) length = 0;
    // With 1000 bytes of sample, start 800 and length 400 become start 600, length 400; a length
    // of 1200 becomes the whole sample from 0.
    if (start + length > m->slength[i]) {
        if (length > m->slength[i]) {
            length = m->slength[i];
            start = 0;
        } else {
            start = m->slength[i] - length;
        }
    }
    m->offset[i] = static_cast<uint16_t>(start);
    m->repeat[i] = static_cast<uint16_t>(length);
}

// The signature, title, sample headers and order list.
bool readheader(std::FILE *f, MOD *m, char *err) {
    if (std::fseek(f, signature_at, SEEK_SET) != 0) return fail(err, "Seek Error");
    char sig[5] = {};
    if (!read(f, sig, 4)) return fail(err, "Error Reading signature");
    if (sig[0] == 0)
        m->num_samples = 15;
    else if (modtag(sig))
        m->num_samples = 31;
    else
        return fail(err, "Unrecognized MOD signature: '%s'", sig);
    std::strcpy(m->sig, m->num_samples == 15 ? "NONE" : sig);

    std::rewind(f);
    if (!read(f, m->title, 20)) return fail(err, "Error Reading Title");
    for (int i = 0; i < m->num_samples; i++) {
        uint8_t h[30];
        if (!read(f, h, sizeof h)) return fail(err, "Error Reading Sample Headers");
        sampleheader(m, i, h);
        uint32_t words = bigendian(h + 22);
        if (words > 0x7FFF)
            return fail(err, "Sample %d is too long (%lu bytes)", i + 1, words * 2ul);
    }
    uint8_t positions[2];
    if (!read(f, positions, 2) || !read(f, m->ptable, 128))
        return fail(err, "Error Reading Pattern Map");
    m->num_positions = positions[0];
    if (m->num_positions == 0 || m->num_positions > 128)
        return fail(err, "Bad song length: %d positions", m->num_positions);
    // Title, 31 headers and order list fill 20 + 930 + 130 = 1080 bytes, so the tag comes next and
    // must be passed to reach the patterns.
    if (m->num_samples == 31 && std::fseek(f, 4, SEEK_CUR) != 0) return fail(err, "Seek Error");
    // Entries past the song's length count too, since the patterns they name are also stored ahead
    // of the samples.
    for (uint8_t p : m->ptable) {
        if (p >= 128) return fail(err, "Pattern number %d in the order list is out of range", p);
        if (p > m->maxpattern) m->maxpattern = p;
    }
    return true;
}

bool readmod(std::FILE *f, MOD *m, char *err) {
    if (!readheader(f, m, err)) return false;
    for (int p = 0; p <= m->maxpattern; p++) {
        m->pattern_data[p] = static_cast<uint8_t *>(farmalloc(1024));
        if (!m->pattern_data[p]) return fail(err, "Out of memory");
        if (!read(f, m->pattern_data[p], 1024)) return fail(err, "Error Reading Pattern %d", p);
    }
    for (int i = 0; i < m->num_samples; i++) {
        if (!m->slength[i]) continue;
        // ModSize adds the same extra byte for each sample that is not empty, so the two must
        // change together.
        m->sdata[i] = static_cast<int8_t *>(farmalloc(m->slength[i] + 1u));
        if (!m->sdata[i]) return fail(err, "Out of memory");
        if (!read(f, m->sdata[i], m->slength[i]))
            return fail(err, "Error Reading Sample %d", i + 1);
    }
    return true;
}

} // namespace

bool modtag(const char *tag) {
    for (const char *known : {"M.K.", "M!K!", "FLT4"})
        if (!std::memcmp(tag, known, 4)) return true;
    return false;
}

MOD *LoadMod(const char *name, char *err) {
    auto *m = static_cast<MOD *>(farmalloc(sizeof(MOD)));
    if (!m) return fail(err, "Out of memory"), nullptr;
    *m = MOD{};
    std::FILE *f = std::fopen(dospath(name).c_str(), "rb");
    if (!f) {
        farfree(m);
        return fail(err, "Cannot open file %s", name), nullptr;
    }
    const bool loaded = readmod(f, m, err);
    std::fclose(f);
    if (!loaded) {
        // The record began with null pointers, so FreeMod meets only blocks from this load or
        // null.
        FreeMod(m);
        return nullptr;
    }
    return m;
}

uint32_t ModSize(const char *name) {
    std::FILE *f = std::fopen(dospath(name).c_str(), "rb");
    if (!f) return 0;
    // Shared by all calls, and cleared each time because readheader only raises maxpattern.
    static MOD m;
    m = MOD{};
    char err[mod_errsize];
    const bool read = readheader(f, &m, err);
    std::fclose(f);
    if (!read) return 0;
    uint32_t bytes = sizeof(MOD) + (m.maxpattern + 1u) * 1024;
    for (int i = 0; i < m.num_samples; i++)
        if (m.slength[i]) bytes += m.slength[i] + 1u;
    return bytes;
}

void FreeMod(MOD *m) {
    if (!m) return;
    for (uint8_t *p : m->pattern_data) farfree(p);
    for (int8_t *s : m->sdata) farfree(s);
    farfree(m);
}
