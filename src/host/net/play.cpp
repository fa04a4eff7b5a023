#include "host/net/play.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "frontend/config.h"
#include "frontend/release.h"
#include "host/common/power_on.h"
#include "host/common/read_file.h"
#include "host/common/replay.h"
#include "host/common/sound_setup.h"
#include "host/common/stop_signal.h"
#include "host/headless/run.h"
#include "host/net/address.h"
#include "host/net/enet_transport.h"
#include "host/net/files.h"
#include "host/net/host_session.h"
#include "host/net/join_session.h"
#include "host/net/roster.h"
#include "pc/dosfile.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<double> seconds_of(std::optional<uint64_t> ms) {
    return ms ? std::optional<double>(static_cast<double>(*ms) / 1000) : std::nullopt;
}

// A headless host waits this long for the machines it expects.
constexpr std::chrono::seconds gather_limit{60};

int fail(const std::string &text, int code = 1) {
    std::fprintf(stderr, "tumblox: %s\n", text.c_str());
    return code;
}

std::string dos_text(const char *name) {
    std::string text;
    common::read_file(dospath(name), max_file_bytes, text);
    return text;
}

// The folder a joiner's start is laid out in, removed however the game ends.
struct StartFolder {
    std::string path;
    ~StartFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

int host(const common::Options &o, const SimSettings &sim, const RunGame &run,
         const WaitingScreen &screen) {
    common::Script script;
    if (std::string error = headless::read_script(o, script); !error.empty()) return fail(error, 2);
    HostSession session(listen(*o.host_port, 32, sim), o.delay);
    const std::string roster = dos_text("players.cfg");
    const auto give_up = Clock::now() + gather_limit;
    for (;;) {
        session.gather(roster, screen ? 10 : 50); // woken by what arrives: round trips stay true
        if (o.expect && session.joined() >= *o.expect) break;
        if (common::stop_signal()) {
            session.cancel("the host left the game");
            return 128 + common::stop_signal();
        }
        if (screen) {
            const Waiting w =
                screen("Waiting for players on UDP port " + std::to_string(*o.host_port),
                       session.lobby_lines(), session.joined() > 0);
            if (w == Waiting::Start) break;
            if (w == Waiting::Cancel) {
                session.cancel("the host left the game");
                return 0;
            }
        } else if (!o.expect) {
            return fail("--host runs headless only with --expect N", 2);
        } else if (Clock::now() > give_up) {
            session.cancel("the host gave up waiting");
            return fail("not enough machines joined within " +
                        std::to_string(gather_limit.count()) + " s");
        }
    }
    const common::PowerOn power = common::power_on_of(o, pc::calendar_start);
    const pc::KeyRepeat keyboard =
        o.keyboard.value_or(screen ? pc::KeyRepeat::Game : pc::KeyRepeat::Pc);
    common::Replay start = common::start_replay(power, o.nosound, o.nomusic, keyboard);
    // The time limit in whole milliseconds, as every machine gets it.
    std::optional<uint64_t> end_ms;
    if (const auto limit = screen ? o.max_seconds : headless::time_limit(o, script))
        end_ms = std::llround(*limit * 1000);
    session.start(start, tunes_named(start.files["tumblox.cfg"]), end_ms);
    // The host plays with the shared roster; its own file stays as it is.
    std::string shared = session.roster_text();
    pc::serve_from_memory("players.cfg", &shared);
    std::fprintf(stderr, "tumblox: the network game starts, input delay %u ms\n",
                 session.delay_ms());
    common::Options game = o;
    game.keyboard = keyboard;
    game.max_seconds = seconds_of(end_ms);
    const int code = run(game, std::move(script), session);
    pc::serve_from_memory("players.cfg", nullptr);
    return code;
}

int join(const common::Options &o, const common::Folders &folders, const SimSettings &sim,
         const RunGame &run, const WaitingScreen &screen) {
    common::Script script;
    if (std::string error = headless::read_script(o, script); !error.empty()) return fail(error, 2);
    const bool watcher = !o.watch.empty();
    std::string error;
    const auto address = parse_address(watcher ? o.watch : o.join, error);
    if (!address) return fail((watcher ? "--watch " : "--join ") + error, 2);
    Hello hello{release_version, watcher, {}};
    std::vector<std::array<uint16_t, 8>> keys;
    if (!watcher) {
        for (const RosterSlot &p :
             joining_players(parse_roster(dos_text("players.cfg")), o.as, error)) {
            hello.players.push_back(p.name);
            keys.push_back(p.keys);
        }
        if (hello.players.empty()) return fail(error, 2);
    }
    JoinSession session(connect(address->host, address->port, sim), hello, keys);
    const auto give_up = Clock::now() + wait_limit;
    for (;;) {
        const JoinSession::State state = session.await(screen ? 10 : 50, error);
        if (state == JoinSession::State::Started) break;
        if (state == JoinSession::State::Failed) return fail(error);
        if (common::stop_signal()) return 128 + common::stop_signal();
        if (state == JoinSession::State::Connecting && Clock::now() > give_up)
            return fail("no answer from " + address->host + ":" + std::to_string(address->port));
        if (screen) {
            std::vector<std::string> lines = session.lobby().seats;
            if (session.lobby().watchers)
                lines.push_back(std::to_string(session.lobby().watchers) + " watching");
            const std::string heading = state == JoinSession::State::Connecting
                                            ? "Calling " + address->host + "..."
                                            : "Waiting for the host to start";
            if (screen(heading, lines, false) == Waiting::Cancel) return 0;
        }
    }
    const Start &start = session.start();
    common::Replay header = session.replay();
    Files tunes;
    for (const auto &file : start.files)
        if (!header.files.count(file.first)) tunes.push_back(file);
    const StartFolder folder{common::lay_out_replay(header, folders.home, folders.data)};
    if (folder.path.empty()) return fail("no room for the game's files");
    if (!write_tunes(folder.path, tunes)) return fail("the host sent a tune that cannot be kept");
    std::fprintf(stderr, "tumblox: the network game starts, input delay %u ms\n", start.delay_ms);
    setcommandsound(start.nosound, start.nomusic);
    common::Options game = o;
    game.seed = start.seed;
    game.blaster = start.blaster;
    if (const auto card = common::sound_card_named(start.card)) game.sound_card = *card;
    game.keyboard = header.keyboard;
    game.max_seconds = seconds_of(start.end_ms);
    return run(game, std::move(script), session);
}

} // namespace

int play(const common::Options &o, const common::Folders &folders, const RunGame &run,
         const WaitingScreen &screen) {
    SimSettings sim;
    if (!o.net_sim.empty()) {
        std::string error;
        const auto parsed = parse_net_sim(o.net_sim, error);
        if (!parsed) return fail("--net-sim " + error, 2);
        sim = *parsed;
    }
    if (o.host_port) return host(o, sim, run, screen);
    return join(o, folders, sim, run, screen);
}

} // namespace net
