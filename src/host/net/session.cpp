#include "host/net/session.h"

#include <algorithm>
#include <cstdio>

#include "host/common/printable.h"
#include "pc/machine.h"

namespace net {

Session::Session(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {}

void Session::send(PeerId peer, const Message &message) {
    transport_->send(peer, encode(message));
}

void Session::pump(uint32_t timeout_ms) {
    for (TransportEvent e = transport_->service(timeout_ms); e.kind != TransportEvent::Kind::None;
         e = transport_->service(0))
        on_event(e);
    on_served();
}

void Session::say(const std::string &text) {
    std::fprintf(stderr, "tumblox: %s\n", common::printable(text).c_str());
}

void Session::end_with(const std::string &reason) {
    if (ending_.empty()) ending_ = reason;
}

void Session::check_ending() {
    if (ending_.empty() || ended_) return;
    ended_ = true;
    say(ending_);
    throw pc::Exit{1};
}

void Session::attach(pc::Host &host) {
    inner_ = &host;
    pc::set_host(this);
    stream_.emplace(pc::now(), [this] { wait(); });
    report();
}

void Session::detach(bool) {
    std::fprintf(stderr, "tumblox: the game waited %llu times for other machines' keys\n",
                 static_cast<unsigned long long>(waits_));
    pc::set_pace_skew(0);
    if (inner_) pc::set_host(inner_);
    if (stream_) start_.script.events = stream_->events();
    stream_.reset();
}

common::Replay Session::replay() const {
    common::Replay r = start_;
    if (stream_) r.script.events = stream_->events();
    r.end_ms = end_ms_;
    return r;
}

// The gate closed: the keys a little ahead are not all known. Serves the
// network, and the host (a window stays alive), until they come.
void Session::wait() {
    ++waits_;
    const uint64_t known = stream_->horizon_ms();
    const uint64_t since = transport_->now_ms();
    constexpr std::chrono::milliseconds limit = wait_limit;
    urgent_ = true;
    while (stream_->horizon_ms() == known) {
        report();
        check_ending();
        if (transport_->now_ms() - since > static_cast<uint64_t>(limit.count())) give_up_waiting();
        pump(1);
        inner_->poll_input();
    }
    urgent_ = false;
}

void Session::present(int y1, int y2) {
    inner_->present(y1, y2);
}

// Once a frame: the network, the hash of each virtual second, the host.
void Session::poll_input() {
    pump(0);
    check_ending();
    // The hash is taken at the first frame of each second, the same frame
    // on every machine.
    if (stream_ && stream_->now_ms() >= uint64_t{next_second_} * 1000) {
        on_digest(next_second_, pc::state_hash());
        ++next_second_;
    }
    report();
    if (stream_ && !stream_->completed())
        clock_.step(stream_->horizon_ms(), stream_->now_ms(), delay_ms_, report_step_ms);
    inner_->poll_input();
}

void Session::audio_out(const int16_t *samples, std::size_t count) {
    inner_->audio_out(samples, count);
}

pc::Host::Clock::time_point Session::wall_now() {
    return inner_->wall_now();
}

// The machine sleeps in slices of a few milliseconds: the network is
// served before each.
void Session::sleep_until(Clock::time_point when) {
    pump(0);
    report();
    inner_->sleep_until(when);
}

} // namespace net
