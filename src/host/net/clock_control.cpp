#include "host/net/clock_control.h"

#include <algorithm>
#include <cmath>

#include "pc/host.h"
#include "pc/machine.h"

namespace net {

// From the keys known ahead of the machine (the horizon's lead): less than
// the input delay leaves once the reports' own lag is taken off, the
// others are behind, and this machine slows down. The whole delay: its own
// keys are the last known, it is the one behind, and it speeds up a
// little. A proportional and an integral term, so a steady drift is taken
// up too.
void ClockControl::step(uint64_t horizon_ms, uint64_t now_ms, uint32_t delay_ms,
                        uint64_t report_lag_ms) {
    constexpr double gain = 400, integral_gain = 100; // ppm per ms, per ms x s
    constexpr double slowest = -20000, fastest = 1000;
    const double lead = static_cast<double>(horizon_ms) - static_cast<double>(now_ms);
    const double target =
        std::max(delay_ms / 2.0, delay_ms - static_cast<double>(report_lag_ms) - 2.0);
    const double error = lead < target ? lead - target : lead >= delay_ms ? 1 : 0;
    lead_integral_ = std::clamp(lead_integral_ + error / pc::host_frame_hz, slowest / integral_gain,
                                fastest / integral_gain);
    const auto skew = static_cast<int32_t>(
        std::clamp(gain * error + integral_gain * lead_integral_, slowest, fastest));
    if (std::abs(skew - skew_) < 50) return; // each change costs a rounding
    skew_ = skew;
    pc::set_pace_skew(skew);
}

} // namespace net
