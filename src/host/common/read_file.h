// Reading a whole file of bounded length: a key script, a replay, a file
// of the game's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace common {

// The whole of a file of at most `limit` bytes, named on the command line:
// throws Failure (code 2) when it cannot be read or is longer (a file
// known to be longer is not read).
std::string read_file(const std::string &name, std::size_t limit);

// The same for a file that may well not be there: none when it cannot be
// read or is longer.
std::optional<std::string> read_file_if_there(const std::string &name, std::size_t limit);

} // namespace common
