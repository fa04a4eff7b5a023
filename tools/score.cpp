/*
 * Reads a score line by line into a Song and synthesizes its samples at the end. Parser::line()
 * sends keywords to keyword(), lines inside a pattern to channelline() and lines after an
 * instrument to the voice parser. Channel lines are expanded into tokens that append cells to one
 * column per channel; the next keyword or the end of input turns the columns into rows. finish()
 * then resolves the order and renders the instruments, work that waits because the order and
 * format may stand later in the text. fail() throws with the number of the line last read.
 */
#include "score.h"

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "synth.h"

namespace score {
namespace {

// MOD periods count ticks of this clock; period 428 is the reference note.
constexpr double mod_clock = 3546894;
// 3546894 / 428 gives about 8287.14 samples a second.
constexpr int mod_reference_period = 428;
// An S3M instrument's C2 speed: twice the MOD's reference rate, so that
// the same tuning holds in both formats with finer samples in S3M files.
constexpr int s3m_c2speed = 16574;
constexpr int middle_c = 48; // C4

// A note name: letter, optional sharp or flat, octave; -1 if not one.
int note_value(const std::string &word) {
    // Octaves start at C, so A and B add 9 and 11: A4 is 4 * 12 + 9 = 57. Accidentals may cross an
    // octave, as Cb4 gives 47, the same as B3.
    static const std::regex pattern("([A-G])([#b]?)([0-9])");
    std::smatch m;
    if (!std::regex_match(word, m, pattern)) return -1;
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    int note = (m[3].str()[0] - '0') * 12 + semitone[m[1].str()[0] - 'A'];
    if (m[2] == "#") note++;
    if (m[2] == "b") note--;
    return note;
}

// A comment starts with a '#' that begins a word (F#4 is a note).
std::string withoutcomment(const std::string &text) {
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1]))))
            return text.substr(0, i);
    return text;
}

// An instrument as written, kept until finish() because its sample rate depends on the format,
// which a later line may still set.
struct InstrumentText {
    std::string name;
    int base = 0;
    double seconds = 0;
    double loopfrom = -1; // -1: no loop
    int volume = 64;
    std::vector<synth::Voice> voices;
};

class Parser {
  public:
    Song parse(std::istream &in) {
        std::string text;
        while (std::getline(in, text)) {
            number_++;
            text = withoutcomment(text);
            std::istringstream words(text);
            std::string first;
            if (words >> first) line(first, words, text);
        }
        // The last pattern may have no keyword after it to close it.
        endpattern();
        finish();
        return song_;
    }

  private:
    Song song_;
    int number_ = 0;
    std::vector<InstrumentText> instruments_;
    std::map<std::string, int> instrument_index_; // name -> 1-based number
    // 0 until an @NAME is read. It carries over into the next pattern in the order of the text,
    // not the playing order.
    std::vector<int> current_;                    // per channel: its instrument
    std::vector<std::vector<Cell>> columns_;      // the pattern being read, per channel
    bool in_pattern_ = false;
    std::vector<std::string> order_;

    [[noreturn]] void fail(const std::string &message) const {
        throw std::runtime_error("line " + std::to_string(number_) + ": " + message);
    }

    template <class T> T value(std::istringstream &words, const char *what, T low, T high) {
        T v;
        if (!(words >> v) || v < low || v > high)
            fail(std::string("bad ") + what + " (" + std::to_string(low) + " to " +
                 std::to_string(high) + ")");
        return v;
    }

    int note(const std::string &word) const {
        int n = note_value(word);
        if (n < 0) fail("not a note: " + word);
        return n;
    }

    void line(const std::string &first, std::istringstream &words, const std::string &text) {
        // Keywords are tested first, so a line for a channel with a keyword's name would be read
        // as that keyword. Each keyword also closes the open pattern, which is what ends a
        // pattern's lines.
        if (first == "title" || first == "format" || first == "speed" || first == "tempo" ||
            first == "channels" || first == "instrument" || first == "pattern" ||
            first == "order") {
            endpattern();
            keyword(first, words);
        } else if (in_pattern_) {
            channelline(first, words);
        } else if (!instruments_.empty() && song_.patterns.empty()) {
            // Voice lines belong to the latest instrument and are taken only until the first
            // pattern; after that, a stray line outside a pattern is an error.
            instruments_.back().voices.push_back(
                synth::parse_voice(voiceline(text), "line " + std::to_string(number_)));
        } else {
            fail("unknown keyword: " + first);
        }
    }

    void keyword(const std::string &key, std::istringstream &words) {
        if (key == "title") {
            std::getline(words >> std::ws, song_.title);
            song_.title.erase(song_.title.find_last_not_of(" \t\r") + 1);
        } else if (key == "format") {
            std::string f;
            words >> f;
            if (f != "mod" && f != "s3m") fail("the format is mod or s3m");
            song_.format = f == "mod" ? Format::Mod : Format::S3m;
        } else if (key == "speed") {
            song_.speed = value(words, "speed", 1, 31);
        } else if (key == "tempo") {
            song_.tempo = value(words, "tempo", 33, 255);
        } else if (key == "channels") {
            for (std::string name; words >> name;) song_.channels.push_back(name);
            if (song_.channels.empty()) fail("no channels named");
            current_.assign(song_.channels.size(), 0);
        } else if (key == "instrument") {
            instrument(words);
        } else if (key == "pattern") {
            if (song_.channels.empty()) fail("a pattern before the channels");
            Pattern p;
            if (!(words >> p.name)) fail("a pattern without a name");
            for (const Pattern &q : song_.patterns)
                if (q.name == p.name) fail("pattern " + p.name + " again");
            song_.patterns.push_back(p);
            columns_.assign(song_.channels.size(), {});
            in_pattern_ = true;
        } else {
            for (std::string name; words >> name;) order_.push_back(name);
        }
    }

    void instrument(std::istringstream &words) {
        if (!song_.patterns.empty()) fail("instruments come before the patterns");
        InstrumentText t;
        std::string base;
        if (!(words >> t.name >> base >> t.seconds) || t.seconds <= 0)
            fail("instrument NAME BASE SECONDS [loop FROM] [volume V]");
        // token() looks for instrument names before notes, so an instrument called C4 would hide
        // the note, and the signs have their own meaning in row tokens.
        if (note_value(t.name) >= 0 || t.name.find_first_of("@:+~*.^[]") != std::string::npos)
            fail("an instrument name cannot be a note or hold a sign: " + t.name);
        if (instrument_index_.count(t.name)) fail("instrument " + t.name + " again");
        t.base = note(base);
        for (std::string option; words >> option;) {
            if (option == "loop") {
                t.loopfrom = value(words, "loop start", 0.0, t.seconds);
            } else if (option == "volume") {
                t.volume = value(words, "volume", 0, 64);
            } else {
                fail("unknown instrument option: " + option);
            }
        }
        instruments_.push_back(t);
        instrument_index_[t.name] = static_cast<int>(instruments_.size());
    }

    // The voice line with note names in its two frequencies turned into Hz.
    std::string voiceline(const std::string &text) const {
        std::istringstream words(text);
        std::string out, word;
        for (int i = 0; words >> word; i++) {
            // Words 1 and 2 are the frequencies, counting from 0; A4 becomes about 435.5. Anything
            // that is not a note name is passed on as it stands for the voice parser to judge.
            if ((i == 1 || i == 2) && note_value(word) >= 0)
                word = std::to_string(frequency(note_value(word)));
            out += word + " ";
        }
        return out;
    }

    void channelline(const std::string &channel, std::istringstream &words) {
        size_t c = 0;
        while (c < song_.channels.size() && song_.channels[c] != channel) c++;
        if (c == song_.channels.size()) fail("no channel " + channel);
        std::string rest;
        std::getline(words, rest);
        for (const std::string &word : expand(rest)) token(c, word);
    }

    // The row tokens with their [ ... ]N groups repeated.
    std::vector<std::string> expand(const std::string &text) const {
        // The bottom list is the result and each open '[' adds one above it. A ']' takes the top
        // list off and appends it N times to the one below, so groups nest: "A [B [C]2]2" gives A
        // B C C B C C.
        std::vector<std::vector<std::string>> stack(1);
        size_t i = 0;
        while (i < text.size()) {
            if (std::isspace(static_cast<unsigned char>(text[i]))) {
                i++;
            } else if (text[i] == '[') {
                stack.emplace_back();
                i++;
            } else if (text[i] == ']') {
                size_t digits = text.find_first_not_of("0123456789", i + 1);
                if (digits == std::string::npos) digits = text.size();
                // With one list left no '[' is open; digits equal to i + 1 means no count follows.
                // A count of 0 is accepted and drops the group.
                if (stack.size() == 1 || digits == i + 1) fail("a ']' without its '[' or count");
                const int times = std::stoi(text.substr(i + 1, digits - i - 1));
                std::vector<std::string> group = std::move(stack.back());
                stack.pop_back();
                for (int n = 0; n < times; n++)
                    stack.back().insert(stack.back().end(), group.begin(), group.end());
                i = digits;
            } else {
                size_t end = text.find_first_of(" \t\r[]", i);
                if (end == std::string::npos) end = text.size();
                stack.back().push_back(text.substr(i, end - i));
                i = end;
            }
        }
        if (stack.size() != 1) fail("a '[' without its ']'");
        return stack.front();
    }

    void token(size_t c, const std::string &word) {
        std::vector<Cell> &column = columns_[c];
        if (word == ".") return column.push_back({});
        if (word == "^") return column.push_back({note_off});
        if (word[0] == '@') {
            auto it = instrument_index_.find(word.substr(1));
            if (it == instrument_index_.end()) fail("no instrument " + word.substr(1));
            current_[c] = it->second;
            return;
        }
        // The groups are name, volume, effect sign, two hex digits and length. C#4:32~46*8 gives
        // C#4, 32, ~, 46 and 8: volume 32, vibrato 0x46, held for 8 rows.
        static const std::regex pattern("([^:+~*]*)(?::([0-9]+))?(?:([+~])([0-9A-Fa-f]{2}))?"
                                        "(?:\\*([0-9]+))?");
        std::smatch m;
        if (!std::regex_match(word, m, pattern)) fail("bad row token: " + word);
        Cell cell;
        const std::string what = m[1];
        if (!what.empty()) {
            // An instrument's name plays its base note for this token only; the channel's own
            // instrument stays for later notes.
            auto it = instrument_index_.find(what);
            if (it != instrument_index_.end()) {
                cell.instrument = it->second;
                cell.note = instruments_[it->second - 1].base;
            } else {
                cell.note = note(what);
                cell.instrument = current_[c];
                if (!cell.instrument) fail("a note before the channel's instrument (@NAME)");
            }
        } else if (!m[3].matched) {
            // Without a note only an effect can stand alone, so :32 or *4 by itself is refused.
            fail("bad row token: " + word);
        }
        if (m[2].matched) {
            cell.volume = std::stoi(m[2]);
            if (cell.volume > 64 || what.empty()) fail("a volume is 0 to 64, on a note: " + word);
        }
        if (m[3].matched) {
            cell.effect = m[3] == "+" ? Effect::Arpeggio : Effect::Vibrato;
            cell.param = std::stoi(m[4], nullptr, 16);
        }
        const int length = m[5].matched ? std::stoi(m[5]) : 1;
        if (length < 1 || length > rows) fail("a length is 1 to 64 rows: " + word);
        column.push_back(cell);
        // A held arpeggio repeats its notes; a held vibrato goes on with "00",
        // which keeps its speed, depth and phase.
        Cell held;
        // C4+47*3 gives the note with 47, then two cells without a note but with 47; C4~46*3 gives
        // 46, 00, 00. Without an effect the held cells are empty.
        held.effect = cell.effect;
        held.param = cell.effect == Effect::Arpeggio ? cell.param : 0;
        for (int n = 1; n < length; n++) column.push_back(held);
    }

    // Does nothing when no pattern is open, so it can run before every keyword.
    void endpattern() {
        if (!in_pattern_) return;
        in_pattern_ = false;
        Pattern &p = song_.patterns.back();
        p.rows.assign(rows, std::vector<Cell>(song_.channels.size()));
        for (size_t c = 0; c < columns_.size(); c++) {
            if (columns_[c].empty()) continue;
            // A channel that has any rows must fill the pattern exactly; a short or long column is
            // neither padded nor cut.
            if (columns_[c].size() != rows)
                fail("pattern " + p.name + ", channel " + song_.channels[c] + ": " +
                     std::to_string(columns_[c].size()) + " rows, not 64");
            for (int r = 0; r < rows; r++) p.rows[r][c] = columns_[c][r];
        }
    }

    void finish() {
        if (song_.channels.empty()) fail("no channels");
        if (order_.empty()) fail("no order");
        std::vector<bool> played(song_.patterns.size());
        // Names are resolved only now, so an order line may come before its patterns. A name may
        // repeat, but each pattern must appear at least once.
        for (const std::string &name : order_) {
            size_t p = 0;
            while (p < song_.patterns.size() && song_.patterns[p].name != name) p++;
            if (p == song_.patterns.size()) fail("the order names no pattern " + name);
            song_.order.push_back(static_cast<int>(p));
            played[p] = true;
        }
        for (size_t p = 0; p < played.size(); p++)
            if (!played[p]) fail("pattern " + song_.patterns[p].name + " is never played");
        for (size_t i = 0; i < instruments_.size(); i++) {
            if (instruments_[i].voices.empty())
                fail("instrument " + instruments_[i].name + " has no voices");
            song_.instruments.push_back(render(instruments_[i], static_cast<int>(i)));
        }
    }

    // The sample, its length and loop in whole periods of the note two
    // octaves below the base, so a loop of harmonic voices joins smoothly.
    Instrument render(const InstrumentText &t, int number) const {
        const double rate = reference_rate(song_.format);
        // Four periods of the base note are one period two octaves down: 4 * 8287.14 / 258.97 =
        // 128 samples for C4 in a MOD, 256 in an S3M.
        int unit = static_cast<int>(std::lround(4 * rate / frequency(t.base)));
        // Doubling an odd unit keeps lengths and loops even, since MOD files count them in
        // two-byte words: G4 in a MOD gives 85, so 170.
        if (unit % 2) unit *= 2;
        // Rounds to the nearest whole unit: 0.5 seconds at the MOD rate and a unit of 128 is
        // 4143.6 samples, 32.4 units, so 4096.
        auto whole = [&](double seconds) {
            return static_cast<int>(std::lround(seconds * rate / unit)) * unit;
        };
        Instrument out;
        out.name = t.name;
        out.base = t.base;
        out.volume = t.volume;
        synth::Effect e;
        e.number = number;
        // A very short sample still gets one unit; without this it could round to 0.
        e.samples = std::max(unit, whole(t.seconds));
        e.role = t.name;
        e.voices = t.voices;
        out.data = synth::render(e, rate);
        if (t.loopfrom >= 0) {
            // The loop is moved back if needed so that at least one unit remains: FROM equal to
            // SECONDS loops the last unit.
            out.loopstart = std::min(whole(t.loopfrom), e.samples - unit);
            out.looplength = e.samples - out.loopstart;
        }
        return out;
    }
};

} // namespace

double reference_rate(Format format) {
    return format == Format::Mod ? mod_clock / mod_reference_period : s3m_c2speed;
}

// Based on the MOD rate for both formats, so a note has the same pitch in each; 12 semitones
// double it.
double frequency(int note) {
    // C4 is exactly 32 samples of the MOD's reference rate (about 259 Hz).
    return reference_rate(Format::Mod) / 32 * std::pow(2.0, (note - middle_c) / 12.0);
}

Song parse(std::istream &in) {
    return Parser().parse(in);
}

} // namespace score
