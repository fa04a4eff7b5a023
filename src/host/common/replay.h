// Replays: a key script whose header holds what the game started from
// (the calendar seed and its configuration, roster and high scores), so
// that typing its keys into a fresh run plays the same game again.
//
//   # Tumblox replay
//   # seed 1765814400
//   # end 93421.25         the virtual millisecond the run was stopped at
//                          (time limit, window closed); none when the
//                          game ended by itself
//   # blaster A220 I5 D1   the BLASTER variable, when it was set
//   # card sb16            the sound card's model (none: the one of the
//                          command line)
//   # nosound              --nosound, --nomusic, when given
//   # keyboard game        every held key repeated (none: the PC's repeat)
//   # titlekey 40613       the key in the title picture's first two pixels
//                          (0: none yet, the game makes one)
//   # file players.cfg     a text file, line by line
//   # | PLAYER 0
//   # hex hiscores.dat     any other file, 32 bytes a line
//   # : 0a1b2c...
//   1200 press 0x39
//
// A file of the game's that the header does not list was not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "host/common/game_start.h"
#include "host/common/script.h"
#include "pc/machine.h"

namespace common {

// A replay's keys take at most this many times the bytes of the script
// they come from (a tap is a press line and a release line); the header
// has room for the game's files besides. The longest replay read is what
// --record writes from the longest script.
constexpr std::size_t replay_expansion = 5;
constexpr std::size_t max_header_bytes = 1 << 20;
constexpr std::size_t max_replay_bytes = replay_expansion * max_script_bytes + max_header_bytes;

// A replay: the game's start (game_start.h) and the keys typed.
struct Replay : GameStart {
    Script script;
};

// The virtual time now as a replay's end: the first whole microsecond
// not before it, so that the replay stops at this tick or the next.
double end_ms_now();

// The replay's text. One longer than max_replay_bytes is written only
// until it passes them, a key event's lines further: whoever keeps it
// refuses it by its length.
std::string format_replay(const Replay &replay);
// The replay in `text`. Throws Failure (code 2) with its script's error,
// or the header's, when it is not one.
Replay parse_replay(const std::string &text);
// The replay in the file `path`; the Failure names the file.
Replay read_replay(const std::string &path);

constexpr int replays_kept = 10;

// The folder the user's replays are kept in: <home>/replays.
std::string replays_folder(const std::string &home);

// Writes the replay as <folder>/replays/YYYYMMDD-HHMMSS.tbx (local time of
// `when`) and removes the oldest beyond replays_kept. False when it cannot
// be written or is longer than max_replay_bytes: the caller says so and
// goes on.
bool keep_replay(const std::string &folder, const std::string &text, std::time_t when);

// Lays the start's files over the user's and the game's folders as the
// DOS current directory: a new folder in the temporary directory, named
// for this process, holds them and takes every write, and the game's
// files the start leaves out are hidden below it; the title picture
// there carries the start's key. Returns that folder, for the caller to
// remove; empty when it cannot be made.
constexpr char replay_prefix[] = "tumblox-replay-";
std::string lay_out_replay(const GameStart &start, const std::string &home,
                           const std::string &data);

// Removes the replay folders that killed runs left in the temporary
// directory.
void remove_orphan_replays();

} // namespace common
