// The game's tunes as text: a score names its module format, speed and
// tempo, its channels, instruments made by the synthesizer (synth.h) and
// patterns of 64 rows written as note lists. parse() reads a score into a
// Song that the MOD and S3M writers turn into module files.
//
//   title TEXT               the song's title
//   format mod|s3m           the module to make
//   speed N                  ticks per row (1..31)
//   tempo N                  ticks per 2.5 seconds (33..255; 125 = 50 a second)
//   channels NAME...         the channels, in module order
//   instrument NAME BASE SECONDS [loop FROM] [volume V]
//     voice lines as in sounds.txt; a frequency may be a note name
//   pattern NAME
//     CHANNEL TOKEN...       lines add rows; each channel fills 64 rows
//   order NAME...            the patterns in playing order
//
// An instrument sounds its BASE note when played at the module's reference
// pitch; its sample is SECONDS long and loops from FROM to its end. Notes
// are written C4, C#4 or Db4 (A4 about 440 Hz). Row tokens:
//   .          nothing new
//   ^          the note stops
//   NOTE       a note on the channel's instrument
//   NAME       the instrument NAME at its base note
//   @NAME      the channel's instrument from here on (no row)
//   [ ... ]N   the tokens inside, N times
// and a note or instrument may carry, in this order, ":V" its volume
// (0..64), "+XY" an arpeggio of X and Y semitones up (MOD only) or "~XY"
// a vibrato of speed X and depth Y (hex digits), then "*N" to last N rows;
// an arpeggio or vibrato goes on over those rows. "+XY" or "~XY" alone goes
// on with the note that is playing. A word that starts with '#' starts a
// comment.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace score {

constexpr int rows = 64;
constexpr int no_note = -1;
constexpr int note_off = -2;

enum class Format { Mod, S3m };

enum class Effect { None, Arpeggio, Vibrato };

struct Cell {
    int note = no_note; // semitones above C0 as the instrument plays it, or no_note/note_off
    int instrument = 0; // 1-based, 0 none
    int volume = -1;    // 0..64, -1 the instrument's own
    Effect effect = Effect::None;
    int param = 0; // the effect's two hex digits
};

struct Instrument {
    std::string name;
    int base = 0;             // the note its sample sounds at the reference pitch
    std::vector<int8_t> data; // signed 8-bit at the format's reference rate
    int loopstart = 0;        // bytes
    int looplength = 0;       // bytes, 0 for none
    int volume = 64;
};

struct Pattern {
    std::string name;
    std::vector<std::vector<Cell>> rows; // 64 rows of one cell per channel
};

struct Song {
    std::string title;
    Format format = Format::Mod;
    int speed = 6;
    int tempo = 125;
    std::vector<std::string> channels;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<int> order; // indexes into patterns
};

// The rate a sample plays at on the format's reference note (MOD C-2 at
// period 428, S3M C-4 at the instrument's C2 speed) and the frequency of a
// note (semitones above C0) in the songs' tuning.
double reference_rate(Format format);
double frequency(int note);

// Reads a score; throws std::runtime_error naming the line at fault.
Song parse(std::istream &in);

} // namespace score
