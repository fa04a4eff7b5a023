// The host's side of a network game: it seats the joiners' players in
// its roster, sends every machine the start, and makes the shared key
// stream: its own keys and the joiners', each machine's up to where all
// of them are known, in one order for all.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/net/files.h"
#include "host/net/key_budget.h"
#include "host/net/roster.h"
#include "host/net/session.h"

namespace net {

class HostSession : public Session {
  public:
    // `delay_ms`: the input delay, or none to measure it from the joiners'
    // round trips when the game starts.
    HostSession(std::unique_ptr<Transport> transport, std::optional<uint32_t> delay_ms);

    // Waiting for joiners: serves the network for up to `timeout_ms`. The
    // roster text is the host's players.cfg.
    void gather(const std::string &roster_text, uint32_t timeout_ms);
    // Machines joined so far (watchers too), and the waiting screen's lines.
    std::size_t joined() const;
    // Machines kept a record of: those linked, joined or not.
    std::size_t records() const { return machines_.size(); }
    // A machine that does not say who it is this long after it linked is
    // let go.
    static constexpr uint64_t hello_limit_ms = Transport::silence_limit_ms;
    std::vector<std::string> lobby_lines() const;

    // The players.cfg every machine plays with.
    std::string roster_text() const { return format_roster(roster_); }

    // The game starts from `start` (the host's run's, its end the time
    // limit in whole milliseconds), with the shared roster, and the tunes
    // every machine needs.
    void start(const common::GameStart &start, const Files &tunes);
    // Tells every machine the game is off (the host left the waiting screen).
    void cancel(const std::string &reason);

    void type(const uint8_t *bytes, std::size_t count) override;
    void detach(bool finished) override;

    // The joiners' digests waiting for the host's own of their second.
    std::size_t held_digests() const;

  private:
    struct Machine {
        bool hello = false, watcher = false, dropped = false;
        std::vector<std::string> names; // its players
        std::vector<Seat> seats;
        std::vector<uint16_t> keys; // its slots' keys
        std::set<uint16_t> held;    // those pressed now in the stream
        KeyReader reader;
        uint64_t horizon_ms = 0; // its keys below this are all here
        uint64_t last_ms = 0;    // its latest event
        uint64_t linked_ms = 0;  // by the transport's clock
        uint8_t number = 0;
        std::size_t pending = 0; // its keys not yet in the stream
        EventBudget budget{machine_events_per_second};
        bool flooding = false; // more of them than anyone types
        uint32_t digested = 0; // the latest second it sent a hash of
    };
    // Keys of one machine waiting for the stream: far more than a player
    // types in the longest input delay.
    static constexpr std::size_t max_pending_keys = 10000;
    struct Pending {
        common::KeyEvent event;
        Machine *from; // null: the host's own
    };

    void on_event(const TransportEvent &event) override;
    void on_served() override;
    void give_up_waiting() override;
    void report() override;
    void on_digest(uint32_t second, uint64_t hash) override;
    void their_digest(PeerId peer, Machine &m, const Digest &digest);
    void hello(PeerId peer, Machine &m, const Hello &h);
    void input(Machine &m, Input in);
    void drop(PeerId peer, const std::string &why);
    // The record of a machine whose link is gone.
    void forget(PeerId peer);
    void broadcast(const Message &message);
    void send_lobby();
    void compare(uint32_t second);
    // Seats the players of every machine still here in `roster`, in the
    // order the machines joined: each machine's seats.
    std::map<PeerId, std::vector<Seat>> seat_joiners(Roster &roster) const;
    // "Ann, Bob", or "a watcher".
    static std::string names_of(const Machine &m);

    Roster roster_;
    std::map<PeerId, Machine> machines_;
    bool started_ = false;
    bool over_ = false; // the host's run ended
    std::optional<uint32_t> chosen_delay_;
    std::vector<Pending> pending_;
    EventBudget own_budget_{machine_events_per_second};
    bool own_over_ = false;             // the host typed more than its budget
    std::vector<uint16_t> remote_keys_; // every joined slot's keys
    uint64_t sent_horizon_ = 0;
    std::map<uint32_t, uint64_t> own_digests_;
    std::map<uint32_t, std::vector<std::pair<PeerId, uint64_t>>> their_digests_;
    uint8_t next_number_ = 1;
};

} // namespace net
