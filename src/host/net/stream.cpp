/*
 * Sets the machine's input horizon and gate from the stream's keys.
 */
#include "host/net/stream.h"

#include "pc/machine.h"

namespace net {

Stream::Stream(uint64_t start, std::function<void()> wait) : pump_(start) {
    pc::set_input_horizon(start);
    pc::set_input_gate(std::move(wait));
}

Stream::~Stream() {
    // The machine must not call a wait whose stream is gone.
    pc::set_input_gate(nullptr);
}

uint64_t Stream::now_ms() const {
    return pump_.ms_at(pc::now());
}

void Stream::add(const std::vector<common::KeyEvent> &events, uint64_t horizon_ms) {
    // The horizon never moves back; a lower one still adds its events.
    if (horizon_ms > horizon_ms_) {
        horizon_ms_ = horizon_ms;
        pc::set_input_horizon(pump_.tick_of(horizon_ms_));
    }
    pump_.add(events);
}

void Stream::complete() {
    completed_ = true;
    pc::set_input_gate(nullptr);
}

} // namespace net
