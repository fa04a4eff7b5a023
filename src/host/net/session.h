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
#include "host/net/keys.h"
#include "host/net/messages.h"
#include "host/net/stream.h"
#include "host/net/transport.h"
#include "pc/host.h"

namespace net {

constexpr uint16_t default_port = 7777;

// HOST[:PORT] as --join and --watch take it; an error text when it will not do.
struct Address {
    std::string host;
    uint16_t port = default_port;
};
std::optional<Address> parse_address(const std::string &text, std::string &error);

// A wait for a peer ends after this long without word from it.
constexpr std::chrono::seconds wait_limit{10};

class Session : public common::Link, public pc::Host {
  public:
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // common::Link
    void attach(pc::Host &host) override;
    void detach(bool finished) override;
    common::Replay replay() const override;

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
    // Handles the transport's events for up to `timeout_ms`.
    void pump(uint32_t timeout_ms);
    virtual void on_event(const TransportEvent &event) = 0;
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
    void align_clock();
    pc::Host *inner_ = nullptr;
    std::string ending_;
    bool ended_ = false;
    uint32_t next_second_ = 1; // the next virtual second to hash
    uint64_t waits_ = 0;
    double lead_integral_ = 0; // ms x s
    int32_t skew_ = 0;         // ppm
};

} // namespace net
