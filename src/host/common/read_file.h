// Reading a whole file of bounded length: a key script, a replay.
#pragma once

#include <cstddef>
#include <string>

namespace common {

// The whole of a file of at most `limit` bytes; an error text when it
// cannot be read or is longer (a file known to be longer is not read).
std::string read_file(const std::string &name, std::size_t limit, std::string &text);

} // namespace common
