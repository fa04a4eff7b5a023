/*
 * Gathers what decides a game's course into one GameStart: the options, with fallbacks for seed
 * and keyboard, the game files' contents and the title picture's key. A file that cannot be read
 * is left out rather than reported.
 */
#include "host/common/game_start.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "host/common/sound_setup.h"
#include "pc/dosfile.h"

namespace common {

const char *const game_files[3] = {"tumblox.cfg", "players.cfg", "hiscores.dat"};

bool is_game_file(std::string_view name) {
    return std::any_of(std::begin(game_files), std::end(game_files),
                       [name](const char *f) { return name == f; });
}

namespace {

std::optional<std::string> read_whole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string out(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    return out;
}

} // namespace

uint16_t TitlePicture::key() const {
    // The top left pixel is the low byte and the one a row below it the high byte: 0x34 above 0x12
    // gives 0x1234.
    return static_cast<uint16_t>(image.pixels[0] | image.pixels[image.width] << 8);
}

std::optional<TitlePicture> read_title(const std::string &path) {
    TitlePicture title;
    std::optional<std::string> bytes = read_whole(path);
    // key() reads a pixel of the second row, so a picture of one row is refused here.
    if (!bytes ||
        !pcx::decode(reinterpret_cast<const uint8_t *>(bytes->data()), bytes->size(),
                     title.image) ||
        title.image.height < 2)
        return std::nullopt;
    title.bytes = std::move(*bytes);
    return title;
}

GameStart start_of(const Options &options, uint32_t unseeded, pc::KeyRepeat keyboard) {
    GameStart s;
    s.seed = options.seed.value_or(unseeded);
    s.card = sound_card_name(options.sound_card);
    s.blaster = options.blaster;
    s.nosound = options.nosound;
    s.nomusic = options.nomusic;
    s.keyboard = options.keyboard.value_or(keyboard);
    // A file that cannot be read gets no entry, unlike an empty one.
    for (const char *name : game_files)
        if (std::optional<std::string> body = read_whole(dospath(name))) s.files[name] = *body;
    const std::optional<TitlePicture> title = read_title(dospath("title.pcx"));
    s.titlekey = title ? title->key() : 0;
    return s;
}

} // namespace common
