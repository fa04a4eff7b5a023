/*
 * Runs a network game from either side: as the host that gathers machines, or as a joiner or
 * watcher that calls one. Both sides poll a session until the game can start, then pass a
 * GameStart, their own script and the session, as the link, to the caller's run function. The host
 * builds the start from its options and files, while the other side takes it from the session and
 * lays it out in a temporary folder. Leaving the waiting screen returns 0, a stop signal returns
 * 128 plus its value, and a wait that fails throws common::Failure.
 */
#include "host/net/play.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "frontend/release.h"
#include "host/common/dos_names.h"
#include "host/common/failure.h"
#include "host/common/game_start.h"
#include "host/common/read_file.h"
#include "host/common/replay.h"
#include "host/common/stop_signal.h"
#include "host/headless/run.h"
#include "host/net/enet_transport.h"
#include "host/net/files.h"
#include "host/net/host_session.h"
#include "host/net/join_session.h"
#include "host/net/roster.h"
#include "pc/dosfile.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// A file of the game's as the DOS current directory shows it; empty when
// there is none (an empty roster).
std::string dos_text(const char *name) {
    return common::read_file_if_there(dospath(name), max_file_bytes).value_or("");
}

// The folder a joiner's start is laid out in, removed however the game ends.
struct StartFolder {
    std::string path;
    // Runs on a throw too, such as when the tunes cannot be written. The error_code overload keeps
    // a failed removal from throwing out of a destructor, and an empty path means nothing was laid
    // out.
    ~StartFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

int host(const common::Options &o, const std::string &data, const SimSettings &sim,
         const RunGame &run, const WaitingScreen &screen) {
    // Read before the port is opened, so a throw here comes before any machine can join.
    common::Script script = headless::read_script(o);
    HostSession session(listen(*o.host_port, 32, sim), o.delay);
    const std::string roster = dos_text("players.cfg");
    // Counts only without a waiting screen; with one, the player decides how long to wait.
    const auto give_up = Clock::now() + gather_limit;
    for (;;) {
        session.gather(roster, screen ? 10 : 50); // woken by what arrives: round trips stay true
        // Holds with a waiting screen as well: once enough machines are in, the game starts
        // without Enter. More than expected also passes, since one gather may let in several.
        if (o.expect && session.joined() >= *o.expect) break;
        if (common::stop_signal()) {
            session.cancel("the host left the game");
            // The shell's convention for a run ended by a signal: SIGINT, 2, gives 130.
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
        } else if (Clock::now() > give_up) {
            session.cancel("the host gave up waiting");
            throw common::Failure("not enough machines joined within " +
                                  std::to_string(gather_limit.count()) + " s");
        }
    }
    // The screen also decides the time limit below: with it only max_seconds counts, without it
    // headless::time_limit may look at the script too. A limit of 2.5 s becomes an end of 2500 ms.
    common::GameStart start =
        common::start_of(o, pc::calendar_start, screen ? pc::KeyRepeat::Game : pc::KeyRepeat::Pc);
    // The time limit in whole milliseconds, as every machine gets it.
    if (const auto limit = screen ? o.max_seconds : headless::time_limit(o, script))
        start.end_ms = static_cast<double>(std::llround(*limit * 1000));
    Files tunes = tunes_named(start.files["tumblox.cfg"]);
    // Has to come before the next line, which moves the tunes away.
    session.start(start, tunes);
    session.carry_tunes(own_tunes(std::move(tunes), data));
    // The host plays with the shared roster; its own file stays as it is.
    std::string shared = session.roster_text();
    // Passes the address of the local string, so `shared` must stay alive and unchanged until the
    // call with nullptr after the run.
    pc::serve_from_memory("players.cfg", &shared);
    std::fprintf(stderr, "tumblox: the network game starts, input delay %u ms\n",
                 session.delay_ms());
    const int code = run(o, start, std::move(script), session);
    pc::serve_from_memory("players.cfg", nullptr);
    return code;
}

int join(const common::Options &o, const common::Folders &folders, const SimSettings &sim,
         const RunGame &run, const WaitingScreen &screen) {
    common::Script script = headless::read_script(o);
    const bool watcher = o.watch.has_value();
    // Without o.watch, o.join must be set, as it is dereferenced here.
    const common::NetAddress &address = watcher ? *o.watch : *o.join;
    Hello hello{release_version, watcher, {}};
    // Runs parallel to hello.players: keys[i] are the keys players[i] uses on this machine, so
    // both are filled in the same loop.
    std::vector<std::array<uint16_t, 8>> keys;
    std::string error;
    if (!watcher) {
        for (const RosterSlot &p :
             joining_players(parse_roster(dos_text("players.cfg")), o.as, error)) {
            hello.players.push_back(p.name);
            keys.push_back(p.keys);
        }
        // joining_players sets the error whenever it returns nobody. Code 2 marks a bad player
        // choice, not a network failure.
        if (hello.players.empty()) throw common::Failure(error, 2);
    }
    JoinSession session(connect(address.host, address.port, sim), hello, keys,
                        screen ? std::nullopt : std::optional(gather_limit));
    // Applies only while the state is Connecting, with or without a screen. Once the host has
    // answered, this limit no longer ends the wait.
    const auto give_up = Clock::now() + wait_limit;
    for (;;) {
        const JoinSession::State state = session.await(screen ? 10 : 50, error);
        if (state == JoinSession::State::Started) break;
        if (state == JoinSession::State::Failed) throw common::Failure(error);
        if (common::stop_signal()) return 128 + common::stop_signal();
        if (state == JoinSession::State::Connecting && Clock::now() > give_up)
            throw common::Failure("no answer from " + address.host + ":" +
                                  std::to_string(address.port));
        if (screen) {
            // A copy, so the line for the watchers, such as "2 watching", does not end up in the
            // session's own lobby.
            std::vector<std::string> lines = session.lobby().seats;
            if (session.lobby().watchers)
                lines.push_back(std::to_string(session.lobby().watchers) + " watching");
            const std::string heading = state == JoinSession::State::Connecting
                                            ? "Calling " + address.host + "..."
                                            : "Waiting for the host to start";
            // A joiner cannot start the game, so can_start is false and any answer but Cancel goes
            // on waiting.
            if (screen(heading, lines, false) == Waiting::Cancel) return 0;
        }
    }
    const Start &start = session.start();
    // Held until run has returned, because the game's files and the tunes written below live in
    // this folder.
    const StartFolder folder{common::lay_out_replay(start.game, folders.home, folders.data)};
    if (folder.path.empty()) throw common::Failure("no room for the game's files");
    if (!common::write_files(folder.path, start.tunes))
        throw common::Failure("the host sent a tune that cannot be kept");
    // Copies the tunes, where the host moves them: they belong to the session's start, which is
    // const here.
    session.carry_tunes(own_tunes(start.tunes, folders.data));
    std::fprintf(stderr, "tumblox: the network game starts, input delay %u ms\n", start.delay_ms);
    return run(o, start.game, std::move(script), session);
}

} // namespace

int play(const common::Options &o, const common::Folders &folders, const RunGame &run,
         const WaitingScreen &screen) {
    SimSettings sim;
    // Assigns only the NetSim part; whatever SimSettings adds to it keeps its defaults.
    if (o.net_sim) static_cast<common::NetSim &>(sim) = *o.net_sim;
    if (o.host_port) return host(o, folders.data, sim, run, screen);
    return join(o, folders, sim, run, screen);
}

} // namespace net
