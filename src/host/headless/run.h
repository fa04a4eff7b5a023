// The program's command line and one run of a program on the virtual PC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/common/script.h"
#include "pc/machine.h"

namespace headless {

extern const char usage[];

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;   // asked for
    bool fullscreen = false; // window options
    int scale = 1;
    std::string script; // key script file
    std::optional<uint32_t> seed;
    std::optional<double> max_seconds;
    std::string screenshot;                // PCX file written at the end
    std::string match;                     // line-up of a headless match, e.g. "C9,C5,H,C0"
    int rounds = 0;                        // rounds of the match; 0 = as configured
    pc::SoundCard sound_card;              // --sound-card (BLASTER sets its resources)
    std::string wav;                       // WAV file of the audio out, written at the end
    std::optional<pc::KeyRepeat> keyboard; // default: Pc headless, Game in a window
    std::string tune;                      // module played once by --tune
    std::optional<uint16_t> rate;          // the card's rate for the tune
    std::string data;                      // folder of the shipped files (--data)
    std::string home;                      // folder of the user's files (--home)
    std::string replay;                    // replay file to play back
    std::string record;                    // replay file written at the end
    bool nosound = false;                  // no sound at all
    bool nomusic = false;                  // the music off at the start
};

// Options from argv, or an error text.
struct Parsed {
    Options options;
    std::string error;
};
Parsed parse_command_line(int argc, const char *const *argv);

// The whole of a file of at most `limit` bytes; an error text when it
// cannot be read or is longer (a file known to be longer is not read).
std::string read_file(const std::string &name, std::size_t limit, std::string &text);

// Without --max-seconds a headless run other than a match stops this long
// after its last key.
constexpr double grace_seconds = 60;

// The tick a time limit of `seconds` stops a run at.
uint64_t stop_tick(double seconds);

// Powers the virtual PC on, runs `program` on it with the options' script,
// seed, sound card and time limit, saves the screenshot, the WAV and the
// replay, and returns the exit code: the program's (0 when it returns,
// dosexit's code otherwise), 0 when the time limit stops it, 128 + the
// signal's number when a stop signal does (stop_signal.h), 1 when the
// screenshot, the WAV or the replay cannot be written, 2 for a script that
// cannot be read.
int run(const Options &options, void (*program)(), void (*shutdown)() = nullptr);
// The same with the keys of `script` in place of the options' script file.
int run(const Options &options, common::Script script, void (*program)(), void (*shutdown)());

} // namespace headless
