// What decides a game's course, as a replay's header and a network game's
// start carry it: the same record, so that a game played again, here or
// on another machine, goes the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/dos_names.h"
#include "host/common/options.h"
#include "kit/pcx.h"
#include "pc/machine.h"

namespace common {

// The files a game's course depends on.
extern const char *const game_files[3];
bool is_game_file(std::string_view name);

// A tune is at most the far heap's size; a start carries at most this
// many of the user's own.
constexpr std::size_t max_tune_bytes = 1 << 20;
constexpr std::size_t max_tunes = 16;

struct GameStart {
    uint32_t seed = 0;               // the calendar clock's start, the game's seed
    std::optional<std::string> card; // --sound-card's name of the model; none: the command line's
    std::optional<std::string> blaster; // the BLASTER variable; none: the default
    bool nosound = false, nomusic = false;
    pc::KeyRepeat keyboard = pc::KeyRepeat::Pc;
    std::optional<uint16_t> titlekey; // the title picture's key (0: none yet, the game makes one)
    std::optional<double> end_ms;     // where the run stops; none: where the game ends
    std::map<std::string, std::string> files; // of game_files: name -> contents
    Files tunes; // the user's own tunes the configuration names (the shipped ones are not)
    bool operator==(const GameStart &) const = default;
};

// The start of a run of `options`, seeded at `unseeded` and with the key
// repeat `keyboard` when they give none; the game's files and title key
// as the DOS current directory shows them.
GameStart start_of(const Options &options, uint32_t unseeded, pc::KeyRepeat keyboard);

// A title picture: its bytes and picture. The game keeps its key in the
// first pixel and the one below it.
struct TitlePicture {
    std::string bytes;
    pcx::Image image;
    uint16_t key() const;
};
// The title picture at `path`; none when there is none the game could draw.
std::optional<TitlePicture> read_title(const std::string &path);

} // namespace common
