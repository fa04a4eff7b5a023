// Keeps a machine's clock in step with the others' in a network game, a
// little at a time, through the pace of virtual time (pc::set_pace_skew).
#pragma once

#include <cstdint>

namespace net {

class ClockControl {
  public:
    // Once a frame: the keys are known up to `horizon_ms`, the machine is
    // at `now_ms`, keys typed now are fed `delay_ms` later, and the others'
    // reports of their keys lag by up to `report_lag_ms`.
    void step(uint64_t horizon_ms, uint64_t now_ms, uint32_t delay_ms, uint64_t report_lag_ms);

  private:
    double lead_integral_ = 0; // ms x s
    int32_t skew_ = 0;         // ppm
};

} // namespace net
