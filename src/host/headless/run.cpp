#include "host/headless/run.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "host/common/replay.h"
#include "host/common/sound_setup.h"
#include "host/common/stop_signal.h"
#include "host/headless/headless.h"
#include "host/headless/wav.h"
#include "kit/pcx.h"
#include "pc/audio.h"
#include "pc/dosfile.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace headless {

const char usage[] =
    "usage: tumblox [options]\n"
    "  --fullscreen        start the window full screen (Alt+Enter toggles)\n"
    "  --scale N           window of N times 800 x 600 pixels (1-8, default 1)\n"
    "  --headless          no window; the default without a display and with\n"
    "                      --script, --max-seconds, --screenshot or --match\n"
    "  --script FILE       keys to type: lines of '<ms> press|release|tap <key>'\n"
    "  --seed N            start the calendar clock (the game's seed) at N\n"
    "  --max-seconds S     stop after S seconds of virtual time\n"
    "  --screenshot FILE   save the screen as a PCX picture at the end\n"
    "  --match LINEUP      play a match without the menu and print the results;\n"
    "                      LINEUP names slots 1-4, e.g. C9,C5,H,C0: Cn a computer\n"
    "                      of level n, H an idle human, - an empty slot; --seed\n"
    "                      seeds the match (1 by default)\n"
    "  --rounds N          rounds of the match (1-32767; default as configured)\n"
    "  --sound-card CARD   none, sb1, sb2, sbpro or sb16 (the default); BLASTER\n"
    "                      sets its port, IRQ and DMA channel\n"
    "  --wav FILE          save the sound of a headless run as a WAV file\n"
    "  --keyboard game|pc  key repeat: every held key (game, the default in a\n"
    "                      window) or only the last one, slower (pc, the\n"
    "                      default headless)\n"
    "  --tune FILE         play a MOD or S3M file once, in a window showing where\n"
    "                      it is, headless printing its length in seconds\n"
    "  --rate HZ           the sound card's rate for the tune (4000-45000,\n"
    "                      default 22000)\n"
    "  --nosound           no sound at all\n"
    "  --nomusic           sound effects without music (F2 turns it on)\n"
    "  --record FILE       keep this headless run as a replay in FILE\n"
    "  --replay FILE       play a recorded game back (in the window Esc leaves)\n"
    "  --data DIR          read the game's shipped files from DIR\n"
    "  --home DIR          read and write the user's files in DIR\n"
    "  --version           the game's version and this release's\n"
    "  --help              this text\n";

namespace {

// Seconds to the whole microsecond, as a replay keeps its end.
bool parse_seconds(const char *text, double &out) {
    char *end = nullptr;
    errno = 0;
    out = std::strtod(text, &end);
    const bool ok =
        errno == 0 && end != text && *end == '\0' && std::isfinite(out) && out >= 0 && out < 1e9;
    out = std::round(out * 1e6) / 1e6;
    return ok;
}

bool parse_uint32(const char *text, uint32_t &out) {
    const char *last = text + std::strlen(text);
    auto [end, err] = std::from_chars(text, last, out);
    return err == std::errc{} && end == last && end != text;
}

// The value of a numeric option, lo to hi; otherwise the error says so.
uint32_t number_option(const std::string &option, const char *text, uint32_t lo, uint32_t hi,
                       std::string &error) {
    uint32_t value = 0;
    if (!parse_uint32(text, value) || value < lo || value > hi)
        error = option + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return value;
}

// The last graphics picture with its palette, written beside the target
// and renamed over it.
bool save_screenshot(const std::string &name) {
    pc::Framebuffer fb = pc::vga_framebuffer();
    if (!fb.pixels) {
        std::fprintf(stderr, "tumblox: no graphics screen to save\n");
        return false;
    }
    pcx::Image image;
    image.width = fb.width;
    image.height = fb.height;
    image.pixels.assign(fb.pixels, fb.pixels + static_cast<std::size_t>(fb.width) * fb.height);
    for (int i = 0; i < 768; ++i) image.palette[i] = pc::dac_8bit(fb.palette[i]);
    std::vector<uint8_t> bytes = pcx::encode(image);
    bool ok = !bytes.empty() && replacefile(name, bytes.data(), bytes.size());
    if (!ok) std::fprintf(stderr, "tumblox: cannot write %s\n", name.c_str());
    return ok;
}

bool save_wav(const std::string &name, const std::vector<int16_t> &samples) {
    std::vector<uint8_t> bytes = wav_file(samples, pc::audio_rate);
    bool ok = replacefile(name, bytes.data(), bytes.size());
    if (!ok) std::fprintf(stderr, "tumblox: cannot write %s\n", name.c_str());
    return ok;
}

bool time_up = false;
void stop_run() {
    time_up = true;
    throw pc::Exit{0};
}

} // namespace

uint64_t stop_tick(double seconds) {
    return static_cast<uint64_t>(std::llround(seconds * pc::pit_hz));
}

std::string read_file(const std::string &name, std::size_t limit, std::string &text) {
    const std::string too_long = name + ": longer than " + std::to_string(limit) + " bytes";
    std::FILE *f = std::fopen(name.c_str(), "rb");
    if (!f) return "cannot read " + name;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) > limit) {
        std::fclose(f);
        return too_long;
    }
    text.clear();
    char chunk[1 << 16];
    for (std::size_t n = 1; n > 0 && text.size() <= limit;) {
        n = std::fread(chunk, 1, std::min(sizeof chunk, limit + 1 - text.size()), f);
        text.append(chunk, n);
    }
    const bool failed = std::ferror(f); // a folder opens, and fails only when read
    std::fclose(f);
    if (failed) return "cannot read " + name;
    return text.size() > limit ? too_long : std::string();
}

Parsed parse_command_line(int argc, const char *const *argv) {
    Parsed p;
    Options &o = p.options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool takes_value = arg == "--script" || arg == "--screenshot" || arg == "--seed" ||
                           arg == "--max-seconds" || arg == "--match" || arg == "--rounds" ||
                           arg == "--scale" || arg == "--sound-card" || arg == "--wav" ||
                           arg == "--keyboard" || arg == "--tune" || arg == "--rate" ||
                           arg == "--data" || arg == "--home" || arg == "--replay" ||
                           arg == "--record";
        if (takes_value && (!value || !*value)) {
            p.error = arg + " needs a value";
            return p;
        }
        if (takes_value) ++i;
        double seconds = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--nosound") {
            o.nosound = true;
        } else if (arg == "--nomusic") {
            o.nomusic = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--scale") {
            o.scale = static_cast<int>(number_option(arg, value, 1, 8, p.error));
        } else if (arg == "--script") {
            o.script = value;
        } else if (arg == "--screenshot") {
            o.screenshot = value;
        } else if (arg == "--seed") {
            o.seed = number_option(arg, value, 0, UINT32_MAX, p.error);
        } else if (arg == "--record") {
            o.record = value;
        } else if (arg == "--replay") {
            o.replay = value;
        } else if (arg == "--data") {
            o.data = value;
        } else if (arg == "--home") {
            o.home = value;
        } else if (arg == "--match") {
            o.match = value;
        } else if (arg == "--rounds") {
            o.rounds = static_cast<int>(number_option(arg, value, 1, 32767, p.error));
        } else if (arg == "--sound-card") {
            std::optional<pc::SoundCard> card = common::sound_card_named(value);
            if (card)
                o.sound_card = *card;
            else
                p.error = "--sound-card needs none, sb1, sb2, sbpro or sb16";
        } else if (arg == "--wav") {
            o.wav = value;
        } else if (arg == "--keyboard") {
            if (std::strcmp(value, "game") == 0)
                o.keyboard = pc::KeyRepeat::Game;
            else if (std::strcmp(value, "pc") == 0)
                o.keyboard = pc::KeyRepeat::Pc;
            else
                p.error = "--keyboard needs game or pc";
        } else if (arg == "--tune") {
            // A file of the shell's folder is meant before one of the game's.
            std::error_code ec;
            o.tune = std::filesystem::is_regular_file(value, ec)
                         ? std::filesystem::absolute(value).string()
                         : value;
        } else if (arg == "--rate") {
            o.rate = static_cast<uint16_t>(number_option(arg, value, 4000, 45000, p.error));
        } else if (arg == "--max-seconds") {
            if (!parse_seconds(value, seconds)) p.error = "--max-seconds needs a number of seconds";
            o.max_seconds = seconds;
        } else {
            p.error = "unknown option '" + arg + "'";
        }
        if (!p.error.empty()) return p;
    }
    if (o.rounds && o.match.empty()) p.error = "--rounds goes with --match";
    if (o.rate && o.tune.empty()) p.error = "--rate goes with --tune";
    if (!o.replay.empty() && (!o.script.empty() || !o.match.empty() || o.seed))
        p.error = "--replay brings its own keys and seed";
    return p;
}

int run(const Options &options, void (*program)(), void (*shutdown)()) {
    common::Script script;
    if (!options.script.empty()) {
        std::string text;
        if (std::string error = read_file(options.script, common::max_script_bytes, text);
            !error.empty()) {
            std::fprintf(stderr, "tumblox: %s\n", error.c_str());
            return 2;
        }
        script = common::parse_script(text);
        if (!script.error.empty()) {
            std::fprintf(stderr, "tumblox: %s: %s\n", options.script.c_str(), script.error.c_str());
            return 2;
        }
    }
    return run(options, std::move(script), program, shutdown);
}

int run(const Options &options, common::Script script, void (*program)(), void (*shutdown)()) {

    // A match runs unattended: the key waits of its start-up (the greeting,
    // the notice of disabled high scores) are answered at once.
    if (!options.match.empty()) {
        common::Script startup = common::parse_script("0 tap enter\n100 tap enter\n");
        script.events.insert(script.events.begin(), startup.events.begin(), startup.events.end());
        std::stable_sort(
            script.events.begin(), script.events.end(),
            [](const common::KeyEvent &a, const common::KeyEvent &b) { return a.ms < b.ms; });
    }

    pc::reset();
    common::set_up_sound(options.sound_card, std::getenv("BLASTER"));
    const uint32_t seed = options.seed.value_or(pc::calendar_start);
    pc::set_calendar(seed);
    double last_key =
        script.events.empty() ? 0 : static_cast<double>(script.events.back().ms) / 1000;
    double limit = options.max_seconds.value_or(last_key + grace_seconds);
    pc::set_key_repeat(options.keyboard.value_or(pc::KeyRepeat::Pc));
    common::Replay record;
    if (!options.record.empty()) {
        record = common::start_replay(seed, options.nosound, options.nomusic,
                                      options.keyboard.value_or(pc::KeyRepeat::Pc));
        record.script.events = script.events;
    }
    Host host(std::move(script), options.wav.empty() ? 0 : wav_max_samples);
    time_up = false;
    // A match or a tune ends by itself: it is stopped only when a limit is given.
    if ((options.match.empty() && options.tune.empty()) || options.max_seconds)
        pc::schedule(stop_tick(limit), stop_run);

    int code = 0;
    try {
        program();
    } catch (const pc::Exit &e) {
        code = e.code;
    }
    if (time_up || host.interrupted()) code = pc::finish(shutdown, code);
    if (host.interrupted()) code = 128 + common::stop_signal();
    std::fflush(stdout);
    if (time_up) std::fprintf(stderr, "tumblox: stopped after %g virtual seconds\n", limit);
    if (host.interrupted())
        std::fprintf(stderr, "tumblox: stopped by signal %d\n", common::stop_signal());
    if (!options.screenshot.empty() && !save_screenshot(options.screenshot) && code == 0) code = 1;
    if (!options.record.empty()) {
        if (time_up) record.end_ms = limit * 1000;
        if (host.interrupted()) record.end_ms = common::end_ms_now();
        const std::string text = common::format_replay(record);
        if (text.size() > common::max_replay_bytes) {
            std::fprintf(stderr, "tumblox: %s: the replay would be longer than %zu bytes\n",
                         options.record.c_str(), common::max_replay_bytes);
            if (code == 0) code = 1;
        } else if (!replacefile(options.record, text.data(), text.size())) {
            std::fprintf(stderr, "tumblox: cannot write %s\n", options.record.c_str());
            if (code == 0) code = 1;
        }
    }
    pc::set_host(nullptr); // hands over the last samples
    // A run that failed (a module that did not load, say) leaves no capture.
    if (!options.wav.empty() && code == 0 && !save_wav(options.wav, host.audio)) code = 1;
    return code;
}

} // namespace headless
