// --net-sim (common::NetSim): a worse network simulated in front of the
// real one, for tests and for trying; ENet sends the dropped datagrams
// again.
#pragma once

#include <cstdint>

#include "host/common/options.h"

namespace net {

struct SimSettings : common::NetSim {
    uint32_t seed = 1; // the simulator's own generator
};

} // namespace net
