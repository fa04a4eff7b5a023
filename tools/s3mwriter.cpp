/*
 * Turns a parsed song into the bytes of an S3M file in one growing vector. write() puts down the
 * header, channel table and orders, then leaves a table of zeroed pointers. Instrument headers,
 * patterns and sample data follow in that order, each starting on a 16-byte paragraph whose number
 * is put back into its pointer once known. Sample data comes last, so the position of each
 * instrument header is kept until its data has a place.
 */
#include "s3mwriter.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace s3mwriter {
namespace {

constexpr size_t max_channels = 16; // L1..L8 and R1..R8
constexpr size_t max_instruments = 99;
constexpr int reference_octave = 4; // C-4 plays at the C2 speed
constexpr uint8_t note_off = 254, no_volume = 255, vibrato = 'H' - '@';

void text(std::vector<uint8_t> &out, const std::string &s, size_t size) {
    for (size_t i = 0; i < size; i++) out.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}

// Little-endian numbers, written at the end or into a place already there.
void put(std::vector<uint8_t> &out, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void add(std::vector<uint8_t> &out, uint32_t v, int bytes) {
    out.resize(out.size() + bytes);
    put(out, out.size() - bytes, v, bytes);
}

// Pads to a paragraph and returns its number, what the file's pointers hold.
uint16_t paragraph(std::vector<uint8_t> &out) {
    // Sizes round up to the next multiple of 16: 97 bytes become 112, paragraph 7, while 112 stays
    // as it is. Padding comes before the number is taken, so whatever is appended next starts
    // exactly there.
    out.resize((out.size() + 15) / 16 * 16);
    if (out.size() / 16 > 0xFFFF) throw std::runtime_error("an S3M file stays below 1 MB");
    return static_cast<uint16_t>(out.size() / 16);
}

void packcell(std::vector<uint8_t> &out, const score::Song &song, const score::Cell &cell,
              int channel, const std::string &where) {
    // The low bits hold the channel, below 16, and the top three say which fields follow: 0x20
    // note and instrument, 0x40 volume, 0x80 effect. The fields must be appended in that order.
    uint8_t what = static_cast<uint8_t>(channel);
    std::vector<uint8_t> bytes;
    if (cell.note >= 0) {
        const score::Instrument &ins = song.instruments[cell.instrument - 1];
        // The sample's base note maps to octave 4, so with base C4 (48) the note E4 (52) gives 52,
        // stored as 0x44. The range runs from 48 semitones below the base to 47 above.
        const int note = cell.note - ins.base + reference_octave * 12;
        if (note < 0 || note >= 8 * 12)
            throw std::runtime_error(where + ": note out of " + ins.name + "'s octaves");
        what |= 0x20;
        bytes.push_back(static_cast<uint8_t>((note / 12) << 4 | note % 12));
        bytes.push_back(static_cast<uint8_t>(cell.instrument));
    } else if (cell.note == score::note_off) {
        what |= 0x20;
        bytes.insert(bytes.end(), {note_off, 0});
    }
    if (cell.volume >= 0) {
        what |= 0x40;
        bytes.push_back(static_cast<uint8_t>(cell.volume));
    }
    if (cell.effect == score::Effect::Arpeggio)
        throw std::runtime_error(where + ": the arpeggio is a MOD effect");
    if (cell.effect == score::Effect::Vibrato) {
        what |= 0x80;
        bytes.insert(bytes.end(), {vibrato, static_cast<uint8_t>(cell.param)});
    }
    // An empty cell on channel 0 would write a 0, which a reader takes as the end of the row.
    if (bytes.empty()) return;
    out.push_back(what);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A pattern as stored: its length (counting these two bytes), then the
// rows, each its cells with something in them and a 0.
void pattern(std::vector<uint8_t> &out, const score::Song &song, const score::Pattern &p) {
    // The length is known only after the rows, so two bytes are held for it. With 16 full channels
    // a pattern takes at most 2 + 64 * (16 * 6 + 1) = 6210 bytes, well inside 16 bits.
    const size_t start = out.size();
    add(out, 0, 2);
    for (int r = 0; r < score::rows; r++) {
        for (size_t c = 0; c < song.channels.size(); c++)
            packcell(out, song, p.rows[r][c], static_cast<int>(c),
                     "pattern " + p.name + " row " + std::to_string(r) + " " + song.channels[c]);
        out.push_back(0);
    }
    put(out, start, static_cast<uint32_t>(out.size() - start), 2);
}

} // namespace

std::vector<uint8_t> write(const score::Song &song) {
    if (song.channels.size() > max_channels)
        throw std::runtime_error("an S3M here has 16 channels at most");
    if (song.instruments.size() > max_instruments)
        throw std::runtime_error("an S3M has 99 instruments at most");
    // Pattern indexes are stored as bytes in the order list; 254 patterns end at index 253, clear
    // of the 255 used as filler.
    if (song.patterns.size() > 254) throw std::runtime_error("an S3M has 254 patterns at most");
    const size_t orders = (song.order.size() + 1) / 2 * 2; // even, ended by 255
    if (orders > 255) throw std::runtime_error("an S3M has 255 positions at most");

    std::vector<uint8_t> out;
    text(out, song.title, 27);
    out.insert(out.end(), {0, 0x1A, 16, 0, 0});
    add(out, static_cast<uint32_t>(orders), 2);
    add(out, static_cast<uint32_t>(song.instruments.size()), 2);
    add(out, static_cast<uint32_t>(song.patterns.size()), 2);
    add(out, 0, 2); // flags
    add(out, 0, 2); // tracker version
    add(out, 2, 2); // samples are unsigned
    text(out, "SCRM", 4);
    out.insert(out.end(),
               {64, static_cast<uint8_t>(song.speed), static_cast<uint8_t>(song.tempo), 48});
    out.resize(64); // no click removal, no panning table, reserved
    // Channels alternate left and right: 0, 1, 2, 3 become 0 (L1), 8 (R1), 1 (L2), 9 (R2). 255
    // marks the unused ones.
    for (size_t c = 0; c < 32; c++)
        out.push_back(c >= song.channels.size() ? 255
                                                : static_cast<uint8_t>(c % 2 ? 8 + c / 2 : c / 2));
    for (size_t i = 0; i < orders; i++)
        out.push_back(i < song.order.size() ? static_cast<uint8_t>(song.order[i]) : 255);
    const size_t pointers = out.size();
    out.resize(out.size() + 2 * (song.instruments.size() + song.patterns.size()));

    std::vector<size_t> headers;
    for (size_t i = 0; i < song.instruments.size(); i++) {
        const score::Instrument &s = song.instruments[i];
        if (s.data.size() > 65535)
            throw std::runtime_error(s.name + ": an S3M sample here is below 64 KB");
        put(out, pointers + 2 * i, paragraph(out), 2);
        headers.push_back(out.size());
        out.push_back(1); // a sample
        text(out, "", 12);
        add(out, 0, 3); // its data's place, below
        add(out, static_cast<uint32_t>(s.data.size()), 4);
        add(out, static_cast<uint32_t>(s.loopstart), 4);
        // The loop's end is the offset just past its last byte.
        add(out, static_cast<uint32_t>(s.looplength ? s.loopstart + s.looplength : 0), 4);
        out.insert(out.end(), {static_cast<uint8_t>(s.volume), 0, 0,
                               static_cast<uint8_t>(s.looplength ? 1 : 0)});
        add(out, static_cast<uint32_t>(std::lround(score::reference_rate(score::Format::S3m))), 4);
        text(out, "", 12);
        text(out, s.name, 27);
        out.push_back(0);
        text(out, "SCRS", 4);
    }
    for (size_t p = 0; p < song.patterns.size(); p++) {
        put(out, pointers + 2 * (song.instruments.size() + p), paragraph(out), 2);
        pattern(out, song, song.patterns[p]);
    }
    for (size_t i = 0; i < song.instruments.size(); i++) {
        const uint16_t at = paragraph(out);
        // Byte 13 follows the type byte and the 12-byte file name. A paragraph number fits in 16
        // bits, so the high byte stays 0.
        out[headers[i] + 13] = 0; // the place's high byte, then its low word
        put(out, headers[i] + 14, at, 2);
        // Signed becomes unsigned, as the header declared: -128 gives 0, 0 gives 128 and 127 gives
        // 255.
        for (int8_t v : song.instruments[i].data) out.push_back(static_cast<uint8_t>(v + 128));
    }
    return out;
}

} // namespace s3mwriter
