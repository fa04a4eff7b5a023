// The S3M file of a song: 8-bit unsigned samples, patterns packed by row.
#pragma once

#include <cstdint>
#include <vector>

#include "score.h"

namespace s3mwriter {

// Throws std::runtime_error for what the format cannot hold: more than 16
// channels, a note out of its octaves, an arpeggio.
std::vector<uint8_t> write(const score::Song &song);

} // namespace s3mwriter
