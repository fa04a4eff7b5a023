// Loading an S3M file into its record: header, order list, sample
// instruments (turned into signed 8-bit mono) and patterns unpacked into
// fixed cells.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/s3m.h"
#include "pc/dos.h"
#include "pc/dosfile.h"

namespace {

constexpr long typeat = 29;
constexpr uint8_t s3mtype = 16;
constexpr int headerbytes = 96;
constexpr int instrumentbytes = 80;
constexpr int maxpatterns = 256;
constexpr uint8_t sampletype = 1;
constexpr uint8_t unused = 255; // channel setting and order list end
constexpr uint32_t maxsample = 0xFFFF;

// Sample flags in the file.
constexpr uint8_t looped = 1, stereo = 2, wide = 4;
// The header's sample format: 1 signed, otherwise unsigned.
constexpr uint16_t signedformat = 1;

uint16_t le16(const uint8_t *b) {
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}
uint32_t le32(const uint8_t *b) {
    return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16) | static_cast<uint32_t>(b[3]) << 24;
}

// Writes a message into the caller's buffer; always false.
template <class... Args> bool fail(char *err, const char *format, Args... args) {
    std::snprintf(err, s3m_errsize, format, args...);
    return false;
}

struct File {
    std::FILE *f;
    long size;

    bool at(long offset, void *to, std::size_t bytes) const {
        return offset >= 0 && offset + static_cast<long>(bytes) <= size &&
               std::fseek(f, offset, SEEK_SET) == 0 && std::fread(to, 1, bytes, f) == bytes;
    }
};

// What the header says beyond the record: where things lie in the file.
struct Layout {
    uint16_t instruments = 0, patterns = 0;
    bool signeddata = false;
    int8_t slot[s3m_maxchannels]; // play slot of each file channel, -1 not played
    long instrument[s3m_maxinstruments] = {};
    long pattern[maxpatterns] = {};
    long sampledata[s3m_maxinstruments] = {}; // 0: none
};

bool readheader(const File &f, S3M *m, Layout &l, char *err) {
    uint8_t h[headerbytes];
    if (!f.at(0, h, sizeof h)) return fail(err, "Error Reading Header");
    std::memcpy(m->title, h, 28);
    const uint16_t ordnum = le16(h + 32);
    l.instruments = le16(h + 34);
    l.patterns = std::min<uint16_t>(le16(h + 36), maxpatterns);
    m->flags = h[38];
    l.signeddata = le16(h + 42) == signedformat;
    m->globalvol = h[48];
    m->initspeed = h[49];
    m->inittempo = h[50];
    m->mastervol = h[51];
    if (l.instruments > s3m_maxinstruments)
        return fail(err, "Too many instruments (%d)", l.instruments);
    if (m->inittempo == 0) return fail(err, "Bad initial tempo 0");
    for (int i = 0; i < s3m_maxchannels; i++)
        l.slot[i] = h[64 + i] == unused ? -1 : static_cast<int8_t>(m->channelnum++);
    if (m->channelnum == 0) return fail(err, "No channels");

    uint8_t order[256];
    const int stored = std::min<int>(ordnum, sizeof order);
    if (!f.at(headerbytes, order, static_cast<std::size_t>(stored)))
        return fail(err, "Error Reading Orders");
    while (m->orders < stored && order[m->orders] != unused) {
        m->order[m->orders] = order[m->orders];
        m->orders++;
    }
    if (std::count(m->order, m->order + m->orders, s3m_skip) == m->orders)
        return fail(err, "Empty order list");

    uint8_t pointers[2 * (s3m_maxinstruments + maxpatterns)];
    const std::size_t count = l.instruments + l.patterns;
    if (!f.at(headerbytes + ordnum, pointers, 2 * count))
        return fail(err, "Error Reading Pointers");
    for (int i = 0; i < l.instruments; i++) l.instrument[i] = le16(pointers + 2 * i) * 16L;
    for (int p = 0; p < l.patterns; p++)
        l.pattern[p] = le16(pointers + 2 * (l.instruments + p)) * 16L;
    return true;
}

// The instrument header of instrument i; its sample's place in the file
// goes to the layout.
bool readinstrument(const File &f, S3M *m, Layout &l, int i, char *err) {
    uint8_t h[instrumentbytes];
    if (!f.at(l.instrument[i], h, sizeof h)) return fail(err, "Error Reading Instrument %d", i + 1);
    if (h[0] != sampletype) return true;
    m->insnum++;
    if (h[30] != 0) return fail(err, "Sample %d is packed", i + 1);
    l.sampledata[i] = (static_cast<long>(h[13]) << 16 | le16(h + 14)) * 16L;
    m->slength[i] = le32(h + 16);
    m->loopbegin[i] = le32(h + 20);
    m->loopend[i] = le32(h + 24);
    m->volume[i] = std::min<uint8_t>(h[28], 64);
    m->sflag[i] = h[31];
    m->c2spd[i] =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{le32(h + 32)} * 64, UINT32_MAX));
    std::memcpy(m->sample_name[i], h + 48, 28);
    return true;
}

// Where the data starting at `from` must end at the latest: the next
// sample or pattern in the file, or the file's end.
long nextstart(const File &f, const Layout &l, long from) {
    long end = f.size;
    auto limit = [&](long start) {
        if (start > from && start < end) end = start;
    };
    for (long s : l.sampledata) limit(s);
    for (int p = 0; p < l.patterns; p++) limit(l.pattern[p]);
    return end;
}

// Reads `frames` samples (the first channel of a stereo one) as signed 8-bit.
bool readsample(const File &f, long from, int8_t *to, uint32_t frames, int bytes, bool signeddata) {
    static uint8_t chunk[4096];
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min<uint32_t>(frames - done, sizeof chunk / bytes);
        if (!f.at(from + static_cast<long>(done) * bytes, chunk, n * bytes)) return false;
        for (uint32_t k = 0; k < n; k++) {
            const uint8_t high = chunk[k * bytes + bytes - 1]; // 16-bit: the high byte
            to[done + k] = static_cast<int8_t>(signeddata ? high : high - 128);
        }
        done += n;
    }
    return true;
}

// Sample points of instrument i that the file holds: its length cut to
// what lies before the next thing in the file.
uint32_t sampleframes(const File &f, const S3M *m, const Layout &l, int i) {
    const long from = l.sampledata[i];
    if (from == 0 || from >= f.size) return 0;
    const int bytes = m->sflag[i] & wide ? 2 : 1;
    const uint32_t room = static_cast<uint32_t>((nextstart(f, l, from) - from) / bytes);
    return std::min(m->slength[i], room);
}

// The data of instrument i, cut to what the file holds, as 8-bit mono with
// its loop inside it.
bool loadsample(const File &f, S3M *m, const Layout &l, int i, char *err) {
    const long from = l.sampledata[i];
    if (from == 0 || from >= f.size) {
        m->slength[i] = 0;
        m->sflag[i] = 0;
        return true;
    }
    const int bytes = m->sflag[i] & wide ? 2 : 1;
    const uint32_t frames = sampleframes(f, m, l, i);
    if (frames > maxsample)
        return fail(err, "Sample %d is too long (%lu bytes)", i + 1,
                    static_cast<unsigned long>(frames));
    m->slength[i] = frames;
    m->loopend[i] = std::min(m->loopend[i], frames);
    m->sflag[i] &= looped;
    if (m->loopbegin[i] >= m->loopend[i]) m->sflag[i] = 0;
    if (frames == 0) return true;
    m->sdata[i] = static_cast<int8_t *>(farmalloc(frames + 1));
    if (!m->sdata[i]) return fail(err, "Out of Memory");
    if (!readsample(f, from, m->sdata[i], frames, bytes, l.signeddata))
        return fail(err, "Error Reading Sample %d", i + 1);
    return true;
}

// Unpacks the packed rows of `data` into 64 rows of cells (or only counts
// the events played, without cells): rows the data does not reach stay
// empty, an event cut short by its end is dropped.
int unpack(const uint8_t *data, std::size_t bytes, const Layout &l, uint8_t *cells, int rowbytes) {
    int events = 0;
    std::size_t i = 0;
    for (int row = 0; row < s3m_rows && i < bytes;) {
        const uint8_t what = data[i++];
        if (what == 0) {
            row++;
            continue;
        }
        const std::size_t need =
            (what & 0x20 ? 2 : 0) + (what & 0x40 ? 1 : 0) + (what & 0x80 ? 2 : 0);
        if (i + need > bytes) break;
        const uint8_t *event = data + i;
        i += need;
        const int slot = l.slot[what & 31];
        if (slot < 0 || need == 0) continue;
        events++;
        if (!cells) continue;
        uint8_t *cell = cells + row * rowbytes + slot * s3m_cellbytes;
        if (what & 0x20) {
            const uint8_t note = *event++, instrument = *event++;
            const bool playable = note >= s3m_noteoff || (note & 0x0F) <= 11;
            cell[0] = playable ? note : s3m_nonote;
            cell[1] = instrument <= s3m_maxinstruments ? instrument : 0;
        }
        cell[2] = what & 0x40 ? *event++ : s3m_novolume;
        if (what & 0x80) {
            cell[3] = *event++;
            cell[4] = *event++;
        }
    }
    return events;
}

uint8_t packed[0xFFFF]; // one pattern's packed bytes

// Reads the packed rows of stored pattern p into `packed`; false when they
// cannot be read. They follow their length, which does not bound them: rows
// that end before the 64th read on into the bytes after them, as far as
// the file goes.
bool readpacked(const File &f, const Layout &l, int p, std::size_t &bytes) {
    const long from = l.pattern[p] + 2;
    if (from > f.size) return false;
    bytes = static_cast<std::size_t>(std::min<long>(sizeof packed, f.size - from));
    return f.at(from, packed, bytes);
}

bool loadpattern(const File &f, S3M *m, const Layout &l, int p, char *err) {
    if (l.pattern[p] == 0) return true;
    std::size_t bytes;
    if (!readpacked(f, l, p, bytes)) return fail(err, "Error Reading Pattern %d", p);
    const uint8_t *data = packed;
    const int rowbytes = s3m_cellbytes * m->channelnum;
    if (unpack(data, bytes, l, nullptr, rowbytes) == 0) return true; // played as empty rows
    auto *cells = static_cast<uint8_t *>(farmalloc(static_cast<uint32_t>(s3m_rows * rowbytes)));
    if (!cells) return fail(err, "Out of Memory");
    m->pattern_data[p] = cells;
    m->patnum++;
    s3m_emptycells(cells, s3m_rows * m->channelnum);
    unpack(data, bytes, l, cells, rowbytes);
    return true;
}

// The header and the instrument headers.
bool readheaders(const File &f, S3M *m, Layout &l, char *err) {
    uint8_t type;
    if (!f.at(typeat, &type, 1) || type != s3mtype) return fail(err, "Not a S3M file");
    if (!readheader(f, m, l, err)) return false;
    for (int i = 0; i < l.instruments; i++)
        if (!readinstrument(f, m, l, i, err)) return false;
    return true;
}

bool reads3m(const File &f, S3M *m, char *err) {
    Layout l;
    if (!readheaders(f, m, l, err)) return false;
    for (int i = 0; i < l.instruments; i++)
        if (!loadsample(f, m, l, i, err)) return false;
    for (int p = 0; p < l.patterns; p++)
        if (!loadpattern(f, m, l, p, err)) return false;
    return true;
}

} // namespace

S3M *LoadS3M(const char *name, char *err) {
    auto *m = static_cast<S3M *>(farmalloc(sizeof(S3M)));
    if (!m) return fail(err, "Out Of Memory"), nullptr;
    *m = S3M{};
    std::FILE *f = std::fopen(dospath(name).c_str(), "rb");
    if (!f) {
        farfree(m);
        return fail(err, "Cannot open file %s", name), nullptr;
    }
    std::fseek(f, 0, SEEK_END);
    const bool loaded = reads3m({f, std::ftell(f)}, m, err);
    std::fclose(f);
    if (!loaded) {
        FreeS3M(m);
        return nullptr;
    }
    return m;
}

uint32_t S3MSize(const char *name) {
    std::FILE *f = std::fopen(dospath(name).c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const File file{f, std::ftell(f)};
    static S3M m;
    static Layout l;
    m = S3M{};
    l = Layout{};
    char err[s3m_errsize];
    uint32_t bytes = 0;
    if (readheaders(file, &m, l, err)) {
        bytes = sizeof(S3M);
        for (int i = 0; i < l.instruments; i++)
            if (const uint32_t frames = sampleframes(file, &m, l, i)) bytes += frames + 1;
        const int rowbytes = s3m_cellbytes * m.channelnum;
        std::size_t packedbytes;
        for (int p = 0; p < l.patterns; p++)
            if (l.pattern[p] && readpacked(file, l, p, packedbytes) &&
                unpack(packed, packedbytes, l, nullptr, rowbytes))
                bytes += static_cast<uint32_t>(s3m_rows * rowbytes);
    }
    std::fclose(f);
    return bytes;
}

void FreeS3M(S3M *m) {
    if (!m) return;
    for (uint8_t *p : m->pattern_data) farfree(p);
    for (int8_t *s : m->sdata) farfree(s);
    farfree(m);
}
