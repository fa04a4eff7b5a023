// A joiner's (or a watcher's) side of a network game: it says who comes,
// waits for the host's start, sends its players' keys turned into their
// slots' keys, and plays the stream the host makes.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/net/key_budget.h"
#include "host/net/session.h"

namespace net {

class JoinSession : public Session {
  public:
    // `own_keys`: each player's keys as the machine's roster has them, in
    // the order of the hello's players. `start_limit`: how long to wait
    // for the start once linked; none: as long as the host keeps the link.
    JoinSession(std::unique_ptr<Transport> transport, Hello hello,
                std::vector<std::array<uint16_t, 8>> own_keys,
                std::optional<std::chrono::seconds> start_limit = std::nullopt);

    enum class State { Connecting, Waiting, Started, Failed };
    // Serves the network for up to `timeout_ms` while the game has not
    // started: Failed with the reason in `error` when refused or cut off.
    State await(uint32_t timeout_ms, std::string &error);
    const Start &start() const { return start_message_; }
    const Lobby &lobby() const { return lobby_; }

    void type(const uint8_t *bytes, std::size_t count) override;
    void attach(pc::Host &host) override;
    void detach(bool finished) override;

  private:
    void on_event(const TransportEvent &event) override;
    void on_served() override;
    void give_up_waiting() override;
    void report() override;
    void on_digest(uint32_t second, uint64_t hash) override;
    // Before the start: the wait fails with `why` (escaped: it is printed);
    // once started, the run ends with it.
    void fail(const std::string &why);
    void stop(const std::string &why);
    void frame(const Frame &f);
    void end(const End &e);

    Hello hello_;
    std::vector<std::array<uint16_t, 8>> own_keys_;
    std::optional<std::chrono::seconds> start_limit_;
    uint64_t linked_ms_ = 0; // by the transport's clock
    State state_ = State::Connecting;
    std::string failure_;
    Start start_message_;
    Lobby lobby_;
    std::vector<Frame> early_; // frames that came before the run started
    FrameCheck frame_check_;
    bool complete_ = false; // the host's End came: the stream is whole
    std::vector<common::KeyEvent> outbox_;
    uint64_t sent_horizon_ = 0;
};

} // namespace net
