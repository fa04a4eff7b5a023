// The program's command line: one table of its options, from which the
// parser and the usage text are made.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/common/failure.h"
#include "pc/machine.h"

namespace common {

constexpr uint16_t default_net_port = 7777;

// HOST[:PORT] as --join and --watch take it.
struct NetAddress {
    std::string host;
    uint16_t port = default_net_port;
    bool operator==(const NetAddress &) const = default;
};

// --net-sim delay=80,jitter=20,loss=5: milliseconds each message is held
// back before it is sent, up to `jitter` more (order kept), and the
// percentage of datagrams dropped on arrival.
struct NetSim {
    uint32_t delay_ms = 0, jitter_ms = 0, loss_percent = 0;
    bool operator==(const NetSim &) const = default;
};

// The user's BLASTER variable, when it is set.
std::optional<std::string> user_blaster();

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;   // no window: asked for, implied by an option, or no display
    bool fullscreen = false; // window options
    int scale = 1;
    std::string script; // key script file
    std::optional<uint32_t> seed;
    std::optional<double> max_seconds;
    std::string screenshot;   // PCX file written at the end
    std::string match;        // line-up of a headless match, e.g. "C9,C5,H,C0"
    int rounds = 0;           // rounds of the match; 0 = as configured
    pc::SoundCard sound_card; // --sound-card (BLASTER sets its resources)
    // The BLASTER the program finds (none: the default): the user's, or a replay's.
    std::optional<std::string> blaster = user_blaster();
    std::string wav;                       // WAV file of the audio out, written at the end
    std::optional<uint32_t> wav_rate;      // its samples a second (default: the audio out's)
    std::optional<pc::KeyRepeat> keyboard; // default: Pc headless, Game in a window
    std::string tune;                      // module played once by --tune
    std::optional<uint16_t> rate;          // the card's rate for the tune
    std::string data;                      // folder of the shipped files (--data)
    std::string home;                      // folder of the user's files (--home)
    std::string replay;                    // replay file to play back
    std::string record;                    // replay file written at the end
    bool nosound = false;                  // no sound at all
    bool nomusic = false;                  // the music off at the start
    // Network play: host a game on a port, or join or watch one at
    // HOST[:PORT], with the players named (--as), the machines awaited
    // (--expect), the input delay and a simulated network.
    std::optional<uint16_t> host_port;
    std::optional<NetAddress> join, watch;
    std::vector<std::string> as;
    std::optional<uint32_t> expect;
    std::optional<uint32_t> delay;
    std::optional<NetSim> net_sim;
};

// One option: its name, the placeholder of its value (null for a flag;
// in brackets when it may be left out),
// its help (lines after the first continue it) and what it sets, with
// the error text when the value will not do.
struct Option {
    const char *name;
    const char *value;
    const char *help;
    std::string (*take)(Options &options, const char *value);
};

// Every option, in the order --help lists them.
std::span<const Option> option_table();

// The --help text.
std::string usage();

// A command line that will not do: main prints the usage after it.
struct CommandLineError : Failure {
    explicit CommandLineError(const std::string &message) : Failure(message, 2) {}
};

// Options from argv, with every rule of which go together and what their
// values may be checked; throws CommandLineError when one is broken.
// `display`: a window can be had (one is built in and a display is
// there); without one, or when an option asks for it (a script, a time
// limit, a screenshot, a WAV or a match), the run is headless.
Options parse_command_line(int argc, const char *const *argv, bool display = false);

} // namespace common
