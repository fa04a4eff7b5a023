// A network game as one machine plays it: the transport to its peers, the
// shared key stream fed into the virtual PC, and the host in front of
// which it stands, so that the network is served whenever the machine
// waits (a frame, the wall clock, the input gate). HostSession and
// JoinSession are its two sides.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/link.h"
#include "host/net/clock_control.h"
#include "host/net/keys.h"
#include "host/net/messages.h"
#include "host/net/stream.h"
#include "host/net/transport.h"
#include "pc/host.h"

namespace net {

// A wait for a peer ends after this long without word from it.
constexpr std::chrono::seconds wait_limit{10};
// Headless, a host waits this long for the machines it expects, and a
// joiner as long for the host's start.
constexpr std::chrono::seconds gather_limit{60};

class Session : public common::Link, public pc::Host {
  public:
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // common::Link
    void attach(pc::Host &host) override;
    void detach(bool finished) override;
    common::Replay replay() const override;

    // The user's own tunes the game reads, which its replay carries.
    void carry_tunes(common::Files tunes) { start_.tunes = std::move(tunes); }

    // pc::Host: the host's own, with the network served meanwhile.
    void present(int y1, int y2) override;
    void poll_input() override;
    void audio_out(const int16_t *samples, std::size_t count) override;
    Clock::time_point wall_now() override;
    void sleep_until(Clock::time_point when) override;

    uint32_t delay_ms() const override { return delay_ms_; }
    // Times virtual time waited for a peer's keys (the gate closed).
    uint64_t waits() const { return waits_; }

  protected:
    explicit Session(std::unique_ptr<Transport> transport);
    // Handles the transport's events for up to `timeout_ms`, then what is
    // due by the transport's clock.
    void pump(uint32_t timeout_ms);
    virtual void on_event(const TransportEvent &event) = 0;
    virtual void on_served() {}
    // The machine has waited longer than wait_limit, by the transport's
    // clock, for keys that have not come.
    virtual void give_up_waiting() = 0;
    // Tells the peers how far this machine's keys are known: at once when
    // there are keys to send or the machine waits (`urgent_`), otherwise
    // once the horizon has moved on by report_step_ms.
    virtual void report() = 0;
    static constexpr uint64_t report_step_ms = 4;
    bool urgent_ = false;
    // The hash of the virtual second `second` was taken.
    virtual void on_digest(uint32_t second, uint64_t hash) = 0;
    // Ends the run with `reason` at the next chance (a frame or a wait).
    void end_with(const std::string &reason);
    // Prints a line on standard error, what came from a peer escaped.
    static void say(const std::string &text);
    const std::string &ending() const { return ending_; }
    // The millisecond a key typed now is fed at.
    uint64_t stamp() const { return stream_->now_ms() + delay_ms_; }
    void send(PeerId peer, const Message &message);

    std::unique_ptr<Transport> transport_;
    std::optional<double> end_ms_; // where the game was cut short for everyone
    std::optional<Stream> stream_;
    common::Replay start_; // the shared start, every machine's replay header
    uint32_t delay_ms_ = 0;
    KeyReader reader_;

  private:
    void wait();
    void check_ending();
    pc::Host *inner_ = nullptr;
    std::string ending_;
    bool ended_ = false;
    uint32_t next_second_ = 1; // the next virtual second to hash
    uint64_t waits_ = 0;
    ClockControl clock_;
};

} // namespace net
