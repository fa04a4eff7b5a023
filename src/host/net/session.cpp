#include "host/net/session.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "pc/machine.h"

namespace net {

std::optional<Address> parse_address(const std::string &text, std::string &error) {
    Address a;
    const std::size_t colon = text.rfind(':');
    a.host = text.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        unsigned value = 0;
        auto [end, err] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (err != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535) {
            error = "needs a port from 1 to 65535 after the colon";
            return std::nullopt;
        }
        a.port = static_cast<uint16_t>(value);
    }
    if (a.host.empty()) {
        error = "needs a host name or address";
        return std::nullopt;
    }
    return a;
}

Session::Session(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {}

void Session::send(PeerId peer, const Message &message) {
    transport_->send(peer, encode(message));
}

void Session::pump(uint32_t timeout_ms) {
    for (TransportEvent e = transport_->service(timeout_ms); e.kind != TransportEvent::Kind::None;
         e = transport_->service(0))
        on_event(e);
}

void Session::end_with(const std::string &reason) {
    if (ending_.empty()) ending_ = reason;
}

void Session::check_ending() {
    if (ending_.empty() || ended_) return;
    ended_ = true;
    std::fprintf(stderr, "tumblox: %s\n", ending_.c_str());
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
    const auto give_up = std::chrono::steady_clock::now() + wait_limit;
    urgent_ = true;
    while (stream_->horizon_ms() == known) {
        report();
        check_ending();
        if (std::chrono::steady_clock::now() > give_up)
            end_with("no word from the other machines for " + std::to_string(wait_limit.count()) +
                     " s");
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
    if (stream_ && !stream_->completed()) align_clock();
    inner_->poll_input();
}

// Keeps this machine's clock in step with the others', a little at a time,
// from the keys known ahead of it (the horizon's lead). Less than the
// input delay leaves once the reports' own lag is taken off: the others
// are behind, and this machine slows down. The whole delay: its own keys
// are the last known, it is the one behind, and it speeds up a little.
// A proportional and an integral term, so a steady drift is taken up too.
void Session::align_clock() {
    constexpr double gain = 400, integral_gain = 100; // ppm per ms, per ms x s
    constexpr double slowest = -20000, fastest = 1000;
    const double lead =
        static_cast<double>(stream_->horizon_ms()) - static_cast<double>(stream_->now_ms());
    const double target = std::max(delay_ms_ / 2.0, delay_ms_ - report_step_ms - 2.0);
    const double error = lead < target ? lead - target : lead >= delay_ms_ ? 1 : 0;
    lead_integral_ = std::clamp(lead_integral_ + error / pc::host_frame_hz, slowest / integral_gain,
                                fastest / integral_gain);
    const auto skew = static_cast<int32_t>(
        std::clamp(gain * error + integral_gain * lead_integral_, slowest, fastest));
    if (std::abs(skew - skew_) < 50) return; // each change costs a rounding
    skew_ = skew;
    pc::set_pace_skew(skew);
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
