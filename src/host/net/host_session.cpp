/*
 * Runs the host's side of a network game: it lets machines in, seats their players, and merges the
 * keys of all into one stream that each machine plays. gather collects joiners before start, which
 * fixes the roster, the delay and who owns which keys. From then on type and input put keys in
 * pending_, and report moves them to the joiners and the host's own stream, up to the time known
 * for all players. Hashes of virtual seconds are compared on the way. Machines leave through drop,
 * which marks them, and forget erases them when their link ends.
 */
#include "host/net/host_session.h"

#include <algorithm>
#include <chrono>

#include "frontend/release.h"
#include "host/common/printable.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace net {

HostSession::HostSession(std::unique_ptr<Transport> transport, std::optional<uint32_t> delay_ms)
    : Session(std::move(transport)), chosen_delay_(delay_ms) {}

void HostSession::gather(const std::string &roster_text, uint32_t timeout_ms) {
    if (!started_) roster_ = parse_roster(roster_text);
    pump(timeout_ms);
}

std::size_t HostSession::joined() const {
    return static_cast<std::size_t>(
        std::count_if(machines_.begin(), machines_.end(),
                      [](const auto &m) { return m.second.hello && !m.second.dropped; }));
}

// Fills the roster it is given, so the lobby and hello work on copies and only start seats for
// good. Going by number and not by PeerId seats earlier joiners first, so a later one cannot take
// their places.
std::map<PeerId, std::vector<Seat>> HostSession::seat_joiners(Roster &roster) const {
    std::vector<std::pair<uint8_t, PeerId>> order; // by the number each got on joining
    for (const auto &[peer, m] : machines_)
        if (m.hello && !m.watcher && !m.dropped) order.push_back({m.number, peer});
    std::sort(order.begin(), order.end());
    std::map<PeerId, std::vector<Seat>> seats;
    for (const auto &[number, peer] : order)
        seats[peer] = seat_players(roster, machines_.at(peer).names);
    return seats;
}

std::string HostSession::names_of(const Machine &m) {
    if (m.watcher) return "a watcher";
    std::string names;
    for (const std::string &n : m.names) names += (names.empty() ? "" : ", ") + n;
    return names;
}

// The roster as it will be.
std::vector<std::string> HostSession::lobby_lines() const {
    Roster roster = roster_;
    std::set<std::size_t> joined;
    for (const auto &[peer, seats] : seat_joiners(roster))
        for (const Seat &s : seats) joined.insert(s.slot);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < roster.size(); ++i) {
        const RosterSlot &s = roster[i];
        std::string line = std::to_string(i + 1) + "  ";
        if (!s.used)
            line += "-";
        else
            line += s.name + (joined.count(i) ? "  (joined)"
                              : s.computer    ? "  (computer)"
                                              : "  (host)");
        lines.push_back(line);
    }
    return lines;
}

void HostSession::broadcast(const Message &message) {
    const std::vector<uint8_t> bytes = encode(message);
    // Machines without a hello or already dropped get nothing, so a last word to a leaving machine
    // must be sent before its drop.
    for (const auto &[peer, m] : machines_)
        if (m.hello && !m.dropped) transport_->send(peer, bytes);
    transport_->flush();
}

void HostSession::send_lobby() {
    Lobby lobby;
    // A name the host's own roster holds may be anything but a line break.
    for (const std::string &line : lobby_lines())
        lobby.seats.push_back(common::printable(line).substr(0, max_text_bytes));
    for (const auto &[peer, m] : machines_)
        if (m.hello && m.watcher && !m.dropped) ++lobby.watchers;
    broadcast(lobby);
}

void HostSession::on_event(const TransportEvent &e) {
    using Kind = TransportEvent::Kind;
    if (e.kind == Kind::Connect) {
        Machine &m = machines_[e.peer] = Machine{};
        m.linked_ms = transport_->now_ms();
        return;
    }
    auto it = machines_.find(e.peer);
    if (it == machines_.end()) return;
    Machine &m = it->second;
    if (e.kind == Kind::Disconnect) {
        // drop comes first, as it needs the machine's entry for its names and held keys; `m` is
        // gone after forget, hence the return.
        drop(e.peer, "left the game");
        forget(e.peer);
        return;
    }
    const Decoded d = decode(e.data.data(), e.data.size());
    if (!d.message) {
        say((d.other_version ? "a joiner of another version was refused ("
                             : "a joiner sent what is not a message of ours (") +
            d.error + ")");
        // Sent before drop, whose disconnect lets queued messages through first.
        send(e.peer, Refuse{common::printable(d.error).substr(0, max_text_bytes)});
        drop(e.peer, "was refused");
        return;
    }
    if (const auto *h = std::get_if<Hello>(&*d.message)) {
        if (!m.hello && !m.dropped) hello(e.peer, m, *h);
    } else if (const auto *in = std::get_if<Input>(&*d.message)) {
        if (started_ && m.hello && !m.watcher && !m.dropped) input(m, *in);
        if (m.flooding) drop(e.peer, "sent more keys than anyone can type");
    } else if (const auto *digest = std::get_if<Digest>(&*d.message)) {
        if (started_ && m.hello && !m.dropped) their_digest(e.peer, m, *digest);
    }
}

// A machine's hash of a second the stream has reached (no machine runs
// past it), later than any second it sent before: a machine hashes its
// seconds in order, and a second already compared is not held again.
void HostSession::their_digest(PeerId peer, Machine &m, const Digest &digest) {
    // Widened first, as the product overflows 32 bits from second 4294968 on. With the stream sent
    // to 4500 ms, second 4 passes and second 5 is ignored.
    if (uint64_t{digest.second} * 1000 > sent_horizon_ || digest.second <= m.digested) return;
    m.digested = digest.second;
    their_digests_[digest.second].push_back({peer, digest.hash});
    compare(digest.second);
}

void HostSession::hello(PeerId peer, Machine &m, const Hello &h) {
    std::string refusal;
    if (h.release != release_version)
        refusal = "the host runs Tumblox " + std::string(release_version) + ", this machine " +
                  h.release + ": both need the same version";
    else if (started_)
        refusal = "the game has already started";
    if (refusal.empty() && !h.watcher) {
        // The earlier joiners are seated in the trial first, so the newcomer is measured against
        // what they leave. Fewer seats than names, or no names at all, means a refusal; a watcher
        // needs no seat.
        Roster trial = roster_;
        seat_joiners(trial);
        if (seat_players(trial, h.players).size() != h.players.size() || h.players.empty())
            refusal = "the game has no room for more players";
    }
    if (!refusal.empty()) {
        say("a joiner was refused: " + refusal);
        send(peer, Refuse{refusal});
        drop(peer, "was refused");
        return;
    }
    m.hello = true;
    m.watcher = h.watcher;
    m.names = h.players;
    m.number = next_number_++;
    say(names_of(m) + " joined");
    send_lobby();
}

void HostSession::start(const common::GameStart &start, const Files &tunes) {
    uint32_t worst_trip = 0;
    for (const auto &[peer, m] : machines_)
        if (m.hello && !m.dropped)
            worst_trip = std::max(worst_trip, transport_->round_trip_ms(peer));
    // At least a frame; on a slower network the round trip and a margin.
    constexpr uint32_t frame_ms = (1000 + pc::host_frame_hz - 1) / pc::host_frame_hz;
    // A chosen delay wins over both. Otherwise a worst trip of 40 ms gives 45, and a very short
    // one gives a frame rounded up: at 60 frames a second, (1000 + 59) / 60 is 17 ms.
    delay_ms_ = chosen_delay_.value_or(std::max(frame_ms, worst_trip + 5));
    // This seats the joiners in roster_ itself. Each machine's keys bound what input accepts from
    // it, and remote_keys_ holds them all so that type can leave them out of the host's typing.
    for (auto &[peer, seats] : seat_joiners(roster_)) {
        Machine &m = machines_.at(peer);
        m.seats = seats;
        for (const Seat &s : m.seats) m.keys.insert(m.keys.end(), s.keys.begin(), s.keys.end());
        remote_keys_.insert(remote_keys_.end(), m.keys.begin(), m.keys.end());
    }
    Start message{0, start, delay_ms_, tunes, {}};
    message.game.files["players.cfg"] = format_roster(roster_);
    start_ = {message.game, {}};
    for (auto &[peer, m] : machines_) {
        if (!m.hello || m.dropped) continue;
        message.machine = m.number;
        message.seats = m.seats;
        send(peer, message);
    }
    transport_->flush();
    started_ = true;
}

void HostSession::cancel(const std::string &reason) {
    broadcast(End{0, reason});
}

void HostSession::type(const uint8_t *bytes, std::size_t count) {
    if (!stream_) return;
    std::vector<uint8_t> own = without_keys(reader_.read(bytes, count), remote_keys_);
    if (own.empty()) return;
    const uint64_t ms = stamp();
    if (own_budget_.take(ms)) {
        pending_.push_back({{ms, std::move(own)}, nullptr});
    } else if (!own_over_) {
        own_over_ = true;
        std::fprintf(stderr, "tumblox: keys typed faster than %zu a second are left out\n",
                     machine_events_per_second);
    }
}

// A joiner's keys: only those of its slots, never before what the stream
// already holds, in its own order, no more than a machine may send.
void HostSession::input(Machine &m, Input in) {
    for (common::KeyEvent &event : in.events) {
        std::vector<Key> keys;
        for (const Key &k : m.reader.read(event.bytes.data(), event.bytes.size()))
            if (listed(m.keys, k.code)) keys.push_back(k);
        if (keys.empty()) continue;
        // A key at 1000 ms, with the stream sent to 1040 and the machine's last key at 1050, is
        // put at 1050: what was sent cannot be changed, and a machine's keys keep their order.
        const uint64_t ms = std::max({event.ms, sent_horizon_, m.last_ms});
        // `pending` counts this machine's events waiting in pending_; report takes each off as it
        // sends it.
        if (++m.pending > max_pending_keys || !m.budget.take(ms)) {
            m.flooding = true;
            return;
        }
        std::vector<uint8_t> kept;
        for (const Key &k : keys) {
            append(kept, k.stroke);
            if (k.stroke.pressed())
                m.held.insert(k.code);
            else
                m.held.erase(k.code);
        }
        m.last_ms = ms;
        pending_.push_back({{ms, std::move(kept)}, &m});
    }
    // The horizon never moves back; it is the time up to which this machine's keys are known, and
    // report goes by the lowest.
    m.horizon_ms = std::max(m.horizon_ms, in.horizon_ms);
}

// The stream moves on to where every playing machine's keys are known.
void HostSession::report() {
    if (!stream_) return;
    // With the host at 1200 and two players known to 1150 and 1180, the horizon is 1150. A
    // watcher's keys are not taken, so it does not hold the stream back.
    uint64_t horizon = stamp();
    for (const auto &[peer, m] : machines_)
        if (m.hello && !m.watcher && !m.dropped) horizon = std::min(horizon, m.horizon_ms);
    if (horizon <= sent_horizon_) return;
    const bool keys = std::any_of(pending_.begin(), pending_.end(),
                                  [&](const Pending &p) { return p.event.ms < horizon; });
    // Without keys to send and with nothing urgent, a frame waits until the stream has
    // report_step_ms to gain, which saves messages.
    if (!keys && !urgent_ && horizon < sent_horizon_ + report_step_ms) return;
    // Stable, so that keys of the same millisecond keep the order they came in and a press does
    // not change places with its release.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending &a, const Pending &b) { return a.event.ms < b.event.ms; });
    // Keys at exactly the horizon stay for the next frame: a frame covers times below its horizon,
    // and input may still put keys at sent_horizon_ itself.
    const auto due = std::find_if(pending_.begin(), pending_.end(),
                                  [&](const Pending &p) { return p.event.ms >= horizon; });
    Frame frame{horizon, {}};
    for (auto p = pending_.begin(); p != due; ++p) {
        frame.events.push_back(p->event);
        // `from` is null for the host's own keys and for those of a machine already forgotten.
        if (p->from) --p->from->pending;
    }
    pending_.erase(pending_.begin(), due);
    // split_frame needs the old sent_horizon_, so that moves only afterwards. The host's own
    // stream gets the same events as the joiners, so that all play the same keys.
    for (const Frame &f : split_frame(frame, sent_horizon_)) broadcast(f);
    sent_horizon_ = horizon;
    stream_->add(frame.events, horizon);
}

// A machine that left: its keys are let go in the stream, and the game
// goes on without it.
void HostSession::drop(PeerId peer, const std::string &why) {
    auto it = machines_.find(peer);
    if (it == machines_.end() || it->second.dropped) return;
    Machine &m = it->second;
    // Set before anything else, so broadcasts skip this machine and a nested call, as through
    // compare below, ends at the check above.
    m.dropped = true;
    transport_->disconnect(peer);
    if (!m.hello || over_) return;
    if (!started_) {
        send_lobby();
        return;
    }
    if (!m.watcher && stream_) {
        std::vector<uint8_t> release;
        for (uint16_t code : m.held)
            if (const auto s = key_stroke(code, false)) append(release, *s);
        m.held.clear();
        if (!release.empty()) pending_.push_back({{sent_horizon_, release}, nullptr});
    }
    const std::string text = names_of(m) + " " + why;
    say(text);
    broadcast(Notice{text.substr(0, max_text_bytes)});
    // The digests it was awaited for.
    std::vector<uint32_t> seconds;
    // Copied out first, since compare erases from their_digests_ and may call drop again.
    for (const auto &[second, digests] : their_digests_) seconds.push_back(second);
    for (uint32_t second : seconds) compare(second);
}

void HostSession::forget(PeerId peer) {
    const auto it = machines_.find(peer);
    // Pending keys outlive their machine and still go into the stream; their pointers must be
    // cleared before the erase, or report would write through a dangling one.
    for (Pending &p : pending_)
        if (p.from == &it->second) p.from = nullptr;
    machines_.erase(it);
}

// A machine that links and says nothing holds a place in the host's room.
void HostSession::on_served() {
    const uint64_t now = transport_->now_ms();
    std::vector<PeerId> mute;
    for (const auto &[peer, m] : machines_)
        if (!m.hello && !m.dropped && now - m.linked_ms > hello_limit_ms) mute.push_back(peer);
    const std::string limit = std::to_string(hello_limit_ms / 1000) + " s";
    for (PeerId peer : mute) {
        say("a machine that did not say who it is within " + limit + " was let go");
        send(peer, Refuse{"no hello within " + limit});
        drop(peer, "was let go");
    }
}

// The machines whose keys hold the stream back are let go; the game goes
// on without them.
void HostSession::give_up_waiting() {
    std::vector<PeerId> holding;
    // A horizon at or below sent_horizon_ is what makes report return early. Several machines may
    // hold it at once, and all of them are let go.
    for (const auto &[peer, m] : machines_)
        if (m.hello && !m.watcher && !m.dropped && m.horizon_ms <= sent_horizon_)
            holding.push_back(peer);
    for (PeerId peer : holding)
        drop(peer, "sent no keys for " + std::to_string(wait_limit.count()) + " s");
}

void HostSession::on_digest(uint32_t second, uint64_t hash) {
    own_digests_[second] = hash;
    compare(second);
}

std::size_t HostSession::held_digests() const {
    std::size_t held = 0;
    for (const auto &[second, theirs] : their_digests_) held += theirs.size();
    return held;
}

// Once the host's hash of a second and every machine's are known: the
// machines whose hash differs are let go when another machine agrees with
// the host; when none does, the game ends for everyone.
void HostSession::compare(uint32_t second) {
    const auto own = own_digests_.find(second);
    const auto theirs = their_digests_.find(second);
    if (own == own_digests_.end() || theirs == their_digests_.end()) return;
    // Machines that left since sending their hash are neither waited for nor blamed, nor do they
    // count as agreeing.
    const auto here = [this](PeerId peer) {
        const auto it = machines_.find(peer);
        return it != machines_.end() && it->second.hello && !it->second.dropped;
    };
    std::set<PeerId> reported, apart;
    for (const auto &[peer, hash] : theirs->second) {
        reported.insert(peer);
        if (hash != own->second && here(peer)) apart.insert(peer);
    }
    for (const auto &[peer, m] : machines_)
        if (here(peer) && !reported.contains(peer)) return;
    // Erased before any drop, which compares the remaining seconds again and would otherwise come
    // back to this one. `theirs` is not valid after it.
    their_digests_.erase(theirs);
    if (apart.empty()) return;
    // If the host and one joiner have hash A and another joiner has B, the one with B goes. With a
    // lone joiner at B nothing tells which of the two is wrong, and the game ends.
    const bool agreed = std::any_of(reported.begin(), reported.end(), [&](PeerId peer) {
        return here(peer) && !apart.contains(peer);
    });
    const std::string reason = "the machines went out of step at virtual second " +
                               std::to_string(second) + "; each keeps its replay for comparison";
    if (!agreed) {
        end_with(reason); // the joiners are told as the run ends
        return;
    }
    for (PeerId peer : apart) {
        send(peer, End{stream_ ? stream_->now_ms() : 0, reason});
        drop(peer, "went out of step at virtual second " + std::to_string(second));
    }
}

// The game is over here: the joiners are told so (the stream is complete,
// or the host left), and given a while to end their runs and leave.
void HostSession::detach(bool finished) {
    const std::string reason = !ending().empty() ? ending()
                               : finished        ? ""
                                                 : "the host left the game";
    const uint64_t ms = stream_ ? stream_->now_ms() : 0;
    if (!reason.empty()) end_ms_ = static_cast<double>(ms);
    broadcast(End{ms, reason});
    Session::detach(finished);
    // From here on drop announces nobody, so the joiners leave without notices to the others.
    over_ = true;
    // joined falls as Disconnect events come in through pump; the five seconds bound the wait for
    // machines that do not leave.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (joined() > 0 && std::chrono::steady_clock::now() < give_up) pump(10);
}

} // namespace net
