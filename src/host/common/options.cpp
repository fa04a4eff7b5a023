/*
 * Reads the command line through one table, whose rows hold an option's name, its value's
 * placeholder, its help and the function that stores it. parse_command_line finds the row of each
 * word, fetches a value if the row wants one and calls the function, which answers with an error
 * text or "" when all is well. Once every word is read it settles whether the run is headless and
 * checks the options against each other. A refusal leaves as a CommandLineError. usage prints the
 * same table, so a new row is parsed and listed at once.
 */
#include "host/common/options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <type_traits>

#include "host/common/printable.h"
#include "host/common/sound_setup.h"
#include "pc/audio.h"

namespace common {
namespace {

// Seconds to the whole microsecond, as a replay keeps its end.
bool parse_seconds(const char *text, double &out) {
    char *end = nullptr;
    // strtod reports a number out of range only through errno and does not clear it on success, so
    // an old error would otherwise count against this text.
    errno = 0;
    out = std::strtod(text, &end);
    // `end` still at the start means no number was there, and anything left after it, as in "5s",
    // is refused. isfinite turns away "inf" and "nan", which strtod accepts.
    const bool ok =
        errno == 0 && end != text && *end == '\0' && std::isfinite(out) && out >= 0 && out < 1e9;
    // 1.23456789 becomes 1.234568. `out` is written even when the text is refused, so a caller
    // must test the result before using it.
    out = std::round(out * 1e6) / 1e6;
    return ok;
}

bool parse_uint32(const char *text, uint32_t &out) {
    const char *last = text + std::strlen(text);
    // from_chars takes no leading space or sign for an unsigned number and fails on overflow, so
    // "+5", "-1" and 4294967296 are refused. `end` must reach `last`, which refuses "12x".
    auto [end, err] = std::from_chars(text, last, out);
    return err == std::errc{} && end == last && end != text;
}

// What a flag, a text and a number from lo to hi set; a number out of
// range is refused with its range.
template <bool Options::*flag> std::string set(Options &o, const char *) {
    // The member pointer is a template argument, so each flag option gets a plain function that
    // fits the table. The unused second parameter is there for the same signature.
    o.*flag = true;
    return "";
}

template <std::string Options::*text> std::string set_text(Options &o, const char *value) {
    o.*text = value;
    return "";
}

template <auto number, uint32_t lo, uint32_t hi>
std::string set_number(Options &o, const char *text) {
    uint32_t value = 0;
    // The error is the tail of a sentence that parse_command_line begins with the option: "--scale
    // 9" gives "--scale needs a number from 1 to 8".
    if (!parse_uint32(text, value) || value < lo || value > hi)
        return "needs a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    // The members set this way need not share a type, so the value is cast to the member's own.
    // `o.*number` has a reference type, which must be stripped before the cast.
    o.*number = static_cast<std::remove_reference_t<decltype(o.*number)>>(value);
    return "";
}

std::string set_max_seconds(Options &o, const char *text) {
    // Parsed into a local, so that a refused text never reaches the options.
    double seconds = 0;
    if (!parse_seconds(text, seconds)) return "needs a number of seconds";
    o.max_seconds = seconds;
    return "";
}

std::string set_sound_card(Options &o, const char *name) {
    std::optional<pc::SoundCard> card = sound_card_named(name);
    if (!card) return "needs none, sb1, sb2, sbpro or sb16";
    o.sound_card = *card;
    return "";
}

std::string set_keyboard(Options &o, const char *mode) {
    if (std::strcmp(mode, "game") == 0)
        o.keyboard = pc::KeyRepeat::Game;
    else if (std::strcmp(mode, "pc") == 0)
        o.keyboard = pc::KeyRepeat::Pc;
    else
        return "needs game or pc";
    return "";
}

// A file of the shell's folder is meant before one of the game's.
std::string set_tune(Options &o, const char *file) {
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    // A file found here is stored with its full path and so stays the same file if the current
    // directory changes. A name not found is kept as typed.
    o.tune = std::filesystem::is_regular_file(file, ec) ? std::filesystem::absolute(file).string()
                                                        : file;
    return "";
}

std::string set_host(Options &o, const char *port) {
    // The port is null when --host stands alone; the default then stays and the range check is
    // skipped.
    uint32_t value = default_net_port;
    if (port && (!parse_uint32(port, value) || value < 1 || value > 65535))
        return "needs a port from 1 to 65535";
    o.host_port = static_cast<uint16_t>(value);
    return "";
}

std::string add_as(Options &o, const char *name) {
    // Names add up in the order given, whereas an option that sets a single value and is given
    // twice keeps the later one.
    o.as.push_back(name);
    return "";
}

template <std::optional<NetAddress> Options::*address>
std::string set_address(Options &o, const char *text) {
    const std::string_view t = text;
    NetAddress a;
    // The last colon parts host from port: "myhost:5000" gives "myhost" and 5000. Without a colon
    // substr takes the whole text and a.port keeps its initial value.
    const std::size_t colon = t.rfind(':');
    a.host = t.substr(0, colon);
    if (colon != std::string_view::npos) {
        uint32_t port = 0;
        // A colon promises a port, so "myhost:" is refused, not given the default.
        if (!parse_uint32(text + colon + 1, port) || port < 1 || port > 65535)
            return "needs a port from 1 to 65535 after the colon";
        a.port = static_cast<uint16_t>(port);
    }
    // Catches ":5000", where nothing stands before the colon.
    if (a.host.empty()) return "needs a host name or address";
    o.*address = a;
    return "";
}

// delay=MS,jitter=MS,loss=PERCENT, each at most once.
std::string set_net_sim(Options &o, const char *text) {
    // The upper limits that the rows below share; a value equal to its limit is still taken.
    constexpr uint32_t most_delay_ms = 10000, most_loss_percent = 90;
    struct Key {
        const char *name;
        uint32_t NetSim::*field;
        uint32_t most;
        const char *unit;
        bool seen = false;
    } keys[] = {{"delay", &NetSim::delay_ms, most_delay_ms, " ms"},
                {"jitter", &NetSim::jitter_ms, most_delay_ms, " ms"},
                {"loss", &NetSim::loss_percent, most_loss_percent, " %"}};
    const std::string all = text;
    NetSim sim;
    // Each turn takes the text up to the next comma. For "delay=50,loss=5" the first item ends at
    // 8 and the next starts at 9; there find has no comma to return, min makes the end 15, the
    // text's size, and the loop stops after that item.
    for (std::size_t at = 0;;) {
        const std::size_t end = std::min(all.find(',', at), all.size());
        const std::string item = all.substr(at, end - at);
        // A comma at the end or two in a row leads here, because after a comma the loop always
        // expects one more item.
        if (item.empty()) return "an empty setting in '" + all + "'";
        const std::size_t eq = item.find('=');
        const std::string name = item.substr(0, eq);
        Key *key = std::find_if(std::begin(keys), std::end(keys),
                                [&name](const Key &k) { return name == k.name; });
        if (key == std::end(keys)) return "unknown setting '" + name + "' (delay, jitter, loss)";
        uint32_t value = 0;
        // Without "=" the name is the whole item, so `eq` must be tested before it is used to find
        // the number.
        if (eq == std::string::npos || !parse_uint32(item.c_str() + eq + 1, value))
            return "'" + item + "' needs a whole number";
        if (value > key->most)
            return "'" + item + "' is above " + std::to_string(key->most) + key->unit;
        if (key->seen) return "'" + name + "' is given twice";
        key->seen = true;
        sim.*(key->field) = value;
        if (end == all.size()) break;
        at = end + 1;
    }
    // Stored only when every item has passed, so a refused text leaves the options as they were.
    o.net_sim = sim;
    return "";
}

// Must stand before the table, whose --host row keeps a pointer into this string: objects of one
// source file are initialised in the order they are written.
const std::string host_help = "host a network game on UDP port PORT (default " +
                              std::to_string(default_net_port) +
                              "):\n"
                              "a waiting screen lists who joins; Enter starts";

using O = Options;

// A null placeholder means the option takes no value, and one that starts with "[" that its value
// may be left out. parse_command_line relies on both, so the placeholder is more than help text. A
// line break in the help starts a new indented line in usage.
const Option table[] = {
    {"--fullscreen", nullptr, "start the window full screen (Alt+Enter toggles)",
     set<&O::fullscreen>},
    {"--scale", "N", "window of N times 800 x 600 pixels (1-8, default 1)",
     set_number<&O::scale, 1, 8>},
    {"--headless", nullptr,
     "no window; the default without a display and with\n"
     "--script, --max-seconds, --screenshot or --match",
     set<&O::headless>},
    {"--script", "FILE", "keys to type: lines of '<ms> press|release|tap <key>'",
     set_text<&O::script>},
    {"--seed", "N", "start the calendar clock (the game's seed) at N",
     set_number<&O::seed, 0, UINT32_MAX>},
    {"--max-seconds", "S", "stop after S seconds of virtual time", set_max_seconds},
    {"--screenshot", "FILE", "save the screen as a PCX picture at the end",
     set_text<&O::screenshot>},
    {"--match", "LINEUP",
     "play a match without the menu and print the results;\n"
     "LINEUP names slots 1-4, e.g. C9,C5,H,C0: Cn a computer\n"
     "of level n (0-10), H an idle human, - an empty slot; --seed\n"
     "seeds the match (1 by default)",
     set_text<&O::match>},
    {"--rounds", "N", "rounds of the match (1-32767; default as configured)",
     set_number<&O::rounds, 1, 32767>},
    {"--sound-card", "CARD",
     "none, sb1, sb2, sbpro or sb16 (the default); BLASTER\n"
     "sets its port, IRQ and DMA channel",
     set_sound_card},
    {"--wav", "FILE", "save the sound of a headless run as a WAV file", set_text<&O::wav>},
    {"--wav-rate", "HZ",
     "the WAV file's samples a second (8000-96000,\n"
     "default 44100)",
     set_number<&O::wav_rate, pc::min_audio_rate, pc::max_audio_rate>},
    {"--keyboard", "game|pc",
     "key repeat: every held key (game, the default in a\n"
     "window) or only the last one, slower (pc, the\n"
     "default headless)",
     set_keyboard},
    {"--tune", "FILE",
     "play a MOD or S3M file once, in a window showing where\n"
     "it is, headless printing its length in seconds",
     set_tune},
    {"--rate", "HZ",
     "the sound card's rate for the tune (4000-45000,\n"
     "default 22000)",
     set_number<&O::rate, 4000, 45000>},
    {"--nosound", nullptr, "no sound at all", set<&O::nosound>},
    {"--nomusic", nullptr, "sound effects without music (F2 turns it on)", set<&O::nomusic>},
    {"--record", "FILE", "keep this headless run as a replay in FILE", set_text<&O::record>},
    {"--replay", "FILE", "play a recorded game back (in the window Esc leaves)",
     set_text<&O::replay>},
    {"--host", "[PORT]", host_help.c_str(), set_host},
    {"--join", "HOST[:PORT]", "join the network game hosted at HOST", set_address<&O::join>},
    {"--watch", "HOST[:PORT]", "watch the network game hosted at HOST", set_address<&O::watch>},
    {"--as", "NAME",
     "join as this human player of players.cfg (the first\n"
     "by default); given twice, two players join",
     add_as},
    {"--expect", "N", "start the hosted game once N machines have joined (1-31)",
     set_number<&O::expect, 1, 31>},
    {"--delay", "MS",
     "input delay of a hosted game (1-1000; default from\n"
     "the joiners' round trips, at least a frame)",
     set_number<&O::delay, 1, 1000>},
    {"--net-sim", "SPEC", "simulate a worse network: delay=MS,jitter=MS,loss=PERCENT", set_net_sim},
    {"--data", "DIR", "read the game's shipped files from DIR", set_text<&O::data>},
    {"--home", "DIR", "read and write the user's files in DIR", set_text<&O::home>},
    {"--version", nullptr, "the game's version and this release's", set<&O::version>},
    {"--help", nullptr, "this text", set<&O::help>},
};

// The column the help starts at.
constexpr std::size_t help_column = 22;

} // namespace

std::optional<std::string> user_blaster() {
    // An empty BLASTER is still a set one and gives an empty string, not none.
    const char *blaster = std::getenv("BLASTER");
    return blaster ? std::optional<std::string>(blaster) : std::nullopt;
}

std::span<const Option> option_table() {
    return table;
}

std::string usage() {
    std::string text = "usage: tumblox [options]\n";
    for (const Option &option : table) {
        std::string line = std::string("  ") + option.name;
        if (option.value) line += std::string(" ") + option.value;
        // Pads the option to the help column but keeps at least two spaces. "  --scale N" is
        // filled up to 22, while "  --watch HOST[:PORT]", 21 characters long, grows to 23 and its
        // help starts one column late.
        line.resize(std::max(help_column, line.size() + 2), ' ');
        text += line;
        for (const char *c = option.help; *c; ++c)
            text += *c == '\n' ? "\n" + std::string(help_column, ' ') : std::string(1, *c);
        text += "\n";
    }
    return text;
}

Options parse_command_line(int argc, const char *const *argv, bool display) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The lookup uses the long name; messages quote `arg`, the word as typed.
        const std::string name = arg == "-h" ? "--help" : arg; // its short name
        const Option *option = std::find_if(std::begin(table), std::end(table),
                                            [&](const Option &t) { return name == t.name; });
        if (option == std::end(table)) throw CommandLineError("unknown option '" + arg + "'");
        const char *value = nullptr;
        const bool optional = option->value && option->value[0] == '[';
        if (optional) {
            // An optional value is taken only if the next word does not start with "-". In "--host
            // --expect 2" the port is left out, and --expect is read as the next option.
            if (i + 1 < argc && argv[i + 1][0] != '-') value = argv[++i];
        } else if (option->value) {
            // A required value is the next word whatever it looks like: "--script --seed" takes
            // "--seed" as the file's name. An empty word counts as no value.
            value = i + 1 < argc ? argv[++i] : nullptr;
            if (!value || !*value) throw CommandLineError(arg + " needs a value");
        }
        // The functions return only the complaint, and the option's name is put in front here.
        if (std::string error = option->take(o, value); !error.empty())
            throw CommandLineError(arg + " " + error);
    }
    // Done before the rules below because the --host rule reads `headless`: "--host --max-seconds
    // 5" is headless by this step and so needs --expect.
    if (!display || !o.script.empty() || o.max_seconds || !o.screenshot.empty() || !o.wav.empty() ||
        !o.match.empty())
        o.headless = true;
    // Of two rules broken, the later one is told.
    std::string error;
    if (o.host_port && o.headless && !o.expect) error = "--host runs headless only with --expect N";
    if (o.rounds && o.match.empty()) error = "--rounds goes with --match";
    if (o.rate && o.tune.empty()) error = "--rate goes with --tune";
    if (o.wav_rate && o.wav.empty()) error = "--wav-rate goes with --wav";
    // A seed of 0 counts as given, since `seed` is an optional and is tested for presence.
    if (!o.replay.empty() && (!o.script.empty() || !o.match.empty() || o.seed))
        error = "--replay brings its own keys and seed";
    // Each has_value adds 0 or 1, so `roles` counts the network options given and also serves
    // below as "this is a network game".
    const int roles = o.host_port.has_value() + o.join.has_value() + o.watch.has_value();
    if (roles > 1) error = "--host, --join and --watch go alone";
    if (roles && (!o.replay.empty() || !o.match.empty() || !o.tune.empty()))
        error = "a network game is not a replay, a match or a tune";
    if (!o.as.empty() && !o.join) error = "--as goes with --join";
    if ((o.expect || o.delay) && !o.host_port) error = "--expect and --delay go with --host";
    if (o.net_sim && !roles) error = "--net-sim goes with --host, --join or --watch";
    // Only joining and watching are held to this; a host may give both.
    if ((o.join || o.watch) && (o.seed || o.max_seconds))
        error = "the host sets the seed and the time limit of a network game";
    if (o.blaster && !printable_ascii(*o.blaster))
        error = "BLASTER holds \"" + printable(*o.blaster) + "\", which is not printable text";
    // Each broken rule overwrites the one before, so "--rounds 3 --rate 8000" complains of --rate
    // alone. --help and --version are plain flags here and do not switch the rules off.
    if (!error.empty()) throw CommandLineError(error);
    return o;
}

} // namespace common
