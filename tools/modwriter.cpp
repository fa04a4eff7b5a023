/*
 * Builds a whole MOD file in memory, in the order the format lays down: title, 31 sample headers,
 * order list, patterns, sample data. Each score cell first becomes an Event, which is where
 * clashing effects and notes out of range come to light. The cells are packed into four bytes each
 * only after the speed and tempo have found a place in the first pattern played. What does not fit
 * throws, so the caller gets a complete file or none.
 */
#include "modwriter.h"

#include <stdexcept>
#include <string>

namespace modwriter {
namespace {

constexpr int channels = 4;
constexpr int samples = 31;

// Octaves 1 to 3, C to B; index 12 (C-2, period 428) is the reference note.
constexpr uint16_t periods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, //
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, //
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
};
constexpr int reference_index = 12;

enum Command : uint8_t { Arpeggio = 0x0, Vibrato = 0x4, SetVolume = 0xC, SetSpeed = 0xF };

// A field of fixed width: longer text is cut without notice, shorter text is padded with zeros,
// and text that fills the field has no closing zero.
void text(std::vector<uint8_t> &out, const std::string &s, size_t size) {
    for (size_t i = 0; i < size; i++) out.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}

void word(std::vector<uint8_t> &out, int v) { // big-endian
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

struct Event {
    // command starts at -1 because 0 is a real command, the arpeggio, and effect() must tell a
    // free cell from a used one.
    int sample = 0, period = 0, command = -1, param = 0;

    void effect(int c, int p, const std::string &where) {
        if (command >= 0) throw std::runtime_error(where + ": two effects in one MOD cell");
        command = c;
        param = p;
    }
};

Event event(const score::Song &song, const score::Cell &cell, const std::string &where) {
    Event e;
    if (cell.note >= 0) {
        const score::Instrument &ins = song.instruments[cell.instrument - 1];
        // The instrument's base note lands on period 428. With base 60, note 60 gives index 12,
        // and notes 48 to 83 are the ones that fit.
        const int index = cell.note - ins.base + reference_index;
        if (index < 0 || index >= 36)
            throw std::runtime_error(where + ": note out of " + ins.name + "'s three octaves");
        e.sample = cell.instrument;
        e.period = periods[index];
    }
    // A note-off is written as volume 0. That takes the cell's single effect, so a volume or
    // another effect beside it throws.
    if (cell.note == score::note_off) e.effect(SetVolume, 0, where);
    if (cell.volume >= 0) e.effect(SetVolume, cell.volume, where);
    if (cell.effect == score::Effect::Arpeggio) e.effect(Arpeggio, cell.param, where);
    if (cell.effect == score::Effect::Vibrato) e.effect(Vibrato, cell.param, where);
    return e;
}

// The song's speed and tempo as effects on the first row it plays, in
// channels whose cells have none.
void timing(std::vector<std::vector<Event>> &rows, const score::Song &song,
            const std::string &where) {
    std::vector<int> wanted;
    // A MOD player starts at speed 6 and tempo 125, so only other values cost an effect.
    if (song.speed != 6) wanted.push_back(song.speed);
    if (song.tempo != 125) wanted.push_back(song.tempo);
    for (Event &e : rows[0]) {
        if (wanted.empty()) break;
        if (e.command >= 0) continue;
        // Speed and tempo share one command; players tell them apart by value, with 32 and up read
        // as tempo.
        e.effect(SetSpeed, wanted.back(), where);
        wanted.pop_back();
    }
    if (!wanted.empty()) throw std::runtime_error(where + ": no free effect for speed and tempo");
}

} // namespace

std::vector<uint8_t> write(const score::Song &song) {
    if (song.channels.size() != channels) throw std::runtime_error("a MOD has four channels");
    if (song.instruments.size() > samples) throw std::runtime_error("a MOD has 31 samples at most");
    if (song.patterns.size() > 128 || song.order.size() > 128)
        throw std::runtime_error("a MOD has 128 patterns and positions at most");

    std::vector<uint8_t> out;
    text(out, song.title, 20);
    for (int i = 0; i < samples; i++) {
        score::Instrument s;
        if (i < static_cast<int>(song.instruments.size())) s = song.instruments[i];
        if (s.data.size() % 2 || s.data.size() > 65534 || s.loopstart % 2 || s.looplength % 2)
            throw std::runtime_error(s.name + ": a MOD sample is whole words, 65534 bytes at most");
        text(out, s.name, 22);
        // Lengths and loop points are stored in 16-bit words, which is why odd sizes were refused
        // above; 65534 bytes become 32767.
        word(out, static_cast<int>(s.data.size() / 2));
        out.push_back(0); // finetune
        out.push_back(static_cast<uint8_t>(s.volume));
        word(out, s.loopstart / 2);
        word(out, s.looplength ? s.looplength / 2 : 1); // one word: no loop
    }
    out.push_back(static_cast<uint8_t>(song.order.size()));
    out.push_back(127);
    for (size_t i = 0; i < 128; i++)
        out.push_back(i < song.order.size() ? static_cast<uint8_t>(song.order[i]) : 0);
    text(out, "M.K.", 4);

    for (size_t p = 0; p < song.patterns.size(); p++) {
        std::vector<std::vector<Event>> rows;
        for (int r = 0; r < score::rows; r++) {
            rows.emplace_back();
            for (int c = 0; c < channels; c++) {
                const std::string where = "pattern " + song.patterns[p].name + " row " +
                                          std::to_string(r) + " " + song.channels[c];
                rows.back().push_back(event(song, song.patterns[p].rows[r][c], where));
            }
        }
        // Only the pattern that opens the song carries these effects. If the order comes back to
        // it, they set the same values again.
        if (static_cast<int>(p) == song.order[0])
            timing(rows, song, "pattern " + song.patterns[p].name);
        for (const auto &row : rows) {
            for (const Event &e : row) {
                const int command = e.command < 0 ? 0 : e.command;
                // The sample number is split around the 12-bit period. Sample 18 (0x12), period
                // 428 (0x1AC) and command 0xC give the bytes 0x11, 0xAC, 0x2C, then the parameter.
                out.push_back(static_cast<uint8_t>((e.sample & 0xF0) | (e.period >> 8)));
                out.push_back(static_cast<uint8_t>(e.period));
                out.push_back(static_cast<uint8_t>((e.sample & 0x0F) << 4 | command));
                out.push_back(static_cast<uint8_t>(e.param));
            }
        }
    }
    // The data must follow in the order of the headers, since a reader finds each sample by adding
    // up the lengths before it.
    for (const score::Instrument &s : song.instruments)
        out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

} // namespace modwriter
