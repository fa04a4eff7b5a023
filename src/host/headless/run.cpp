/*
 * Carries out one headless run from power-on to exit code. The run that reads the script file
 * passes its events to the other, which powers the PC on, installs the host, runs the program and
 * then writes the screenshot, the replay and the WAV. The time limit and a stop signal both end
 * the program by throwing pc::Exit, and the shutdown function is then run through pc::finish. An
 * output that cannot be written turns code 0 into 1 but leaves another code as it is.
 */
#include "host/headless/run.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "host/common/power_on.h"
#include "host/common/read_file.h"
#include "host/common/replay.h"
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
namespace {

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
    // An empty encoding counts as a failure and is tested first, so it never replaces an existing
    // file.
    bool ok = !bytes.empty() && replacefile(name, bytes.data(), bytes.size());
    if (!ok) std::fprintf(stderr, "tumblox: cannot write %s\n", name.c_str());
    return ok;
}

} // namespace

std::string read_script(const common::Options &options, common::Script &script) {
    if (options.script.empty()) return "";
    std::string text;
    if (std::string error = common::read_file(options.script, common::max_script_bytes, text);
        !error.empty())
        return error;
    script = common::parse_script(text);
    return script.error.empty() ? "" : options.script + ": " + script.error;
}

std::optional<double> time_limit(const common::Options &options, const common::Script &script) {
    // A given --max-seconds always wins. Otherwise a last key at 5000 ms gives a limit of 65
    // seconds; back() is the latest event because the script is sorted.
    if (options.max_seconds || (options.match.empty() && options.tune.empty())) {
        const double last_key =
            script.events.empty() ? 0 : static_cast<double>(script.events.back().ms) / 1000;
        return options.max_seconds.value_or(last_key + grace_seconds);
    }
    return std::nullopt;
}

int run(const common::Options &options, void (*program)(), void (*shutdown)()) {
    common::Script script;
    if (std::string error = read_script(options, script); !error.empty()) {
        std::fprintf(stderr, "tumblox: %s\n", error.c_str());
        return 2;
    }
    return run(options, std::move(script), program, shutdown);
}

int run(const common::Options &options, common::Script script, void (*program)(),
        void (*shutdown)(), common::Link *link) {

    // A match runs unattended: the key waits of its start-up (the greeting,
    // the notice of disabled high scores) are answered at once.
    if (!options.match.empty()) {
        // Added before the limit is computed and the script is moved into the host, so both see
        // these keys. Standing in front, they stay ahead of the script's keys at equal times.
        common::Script startup = common::parse_script("0 tap enter\n100 tap enter\n");
        script.events.insert(script.events.begin(), startup.events.begin(), startup.events.end());
        std::stable_sort(
            script.events.begin(), script.events.end(),
            [](const common::KeyEvent &a, const common::KeyEvent &b) { return a.ms < b.ms; });
    }

    const common::PowerOn power = common::power_on_of(options, pc::calendar_start);
    common::power_on(power);
    pc::set_audio_rate(options.wav_rate.value_or(pc::default_audio_rate));
    // A network game stops where the host says, on every machine.
    const std::optional<double> limit = link ? options.max_seconds : time_limit(options, script);
    pc::set_key_repeat(options.keyboard.value_or(pc::KeyRepeat::Pc));
    common::Replay record;
    if (!options.record.empty() && !link) {
        record = common::start_replay(power, options.nosound, options.nomusic,
                                      options.keyboard.value_or(pc::KeyRepeat::Pc));
        // Copied here because the script is moved into the host below.
        record.script.events = script.events;
    }
    std::optional<WavWriter> wav;
    // The header takes the rate the PC reports, not the one the options asked for.
    if (!options.wav.empty()) wav.emplace(options.wav, pc::audio_rate());
    // Built after power-on, since its keys are timed from pc::now(). Declared after `wav`, it is
    // destroyed first, so its pointer to the writer stays good.
    Host host(std::move(script), wav ? &*wav : nullptr, link);
    if (link) link->attach(host);
    // Tells the limit's exit from a program that ends by itself, which may also give code 0.
    bool time_up = false;
    pc::EventId stop;
    if (limit)
        stop = pc::schedule(common::stop_tick(*limit), [&time_up] {
            time_up = true;
            throw pc::Exit{0};
        });

    int code = common::run_program(program);
    // The limit must not fire, and throw again, while the shutdown below runs.
    pc::cancel(stop);
    if (time_up || host.interrupted()) code = pc::finish(shutdown, code);
    if (link) {
        link->detach(!host.interrupted());
        // start_replay was skipped for a network game, so the link supplies the whole record.
        if (!options.record.empty()) record = link->replay();
    }
    // Set after pc::finish so that the signal's code replaces whatever the shutdown gave: SIGINT,
    // number 2, gives 130.
    if (host.interrupted()) code = 128 + common::stop_signal();
    std::fflush(stdout);
    if (time_up) std::fprintf(stderr, "tumblox: stopped after %g virtual seconds\n", *limit);
    if (host.interrupted())
        std::fprintf(stderr, "tumblox: stopped by signal %d\n", common::stop_signal());
    // The picture is saved whatever the code is; only a failure to save it depends on the code
    // being 0.
    if (!options.screenshot.empty() && !save_screenshot(options.screenshot) && code == 0) code = 1;
    if (!options.record.empty()) {
        // Seconds to milliseconds: a limit of 65 is recorded as 65000. When a signal came as well,
        // the next line overrides this with the present time.
        if (time_up) record.end_ms = *limit * 1000;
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
    // Must come before wav->finish(), or those samples would miss the file; the host's destructor
    // would be too late.
    pc::set_host(nullptr); // hands over the last samples
    // A run that failed (a module that did not load, say) leaves no capture.
    if (wav && code == 0 && !wav->finish()) {
        std::fprintf(stderr, "tumblox: cannot write %s\n", options.wav.c_str());
        code = 1;
    }
    return code;
}

} // namespace headless
