// The four-channel, 31-sample MOD file of a song.
#pragma once

#include <cstdint>
#include <vector>

#include "score.h"

namespace modwriter {

// Throws std::runtime_error for what the format cannot hold: other than
// four channels, a note out of its three octaves, two effects in a cell.
std::vector<uint8_t> write(const score::Song &song);

} // namespace modwriter
