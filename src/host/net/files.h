// The files a network game starts from, as they travel: the game's own
// (tumblox.cfg, players.cfg, hiscores.dat) and every tune the
// configuration names, each under its DOS name relative to the game's
// folder, which a joiner checks before it writes anything.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace net {

using Files = std::vector<std::pair<std::string, std::string>>; // DOS name, contents

// The tunes the configuration text names (its MOD and S3M lines), read
// through the DOS view; those missing or too large are left out.
Files tunes_named(const std::string &config);

// Writes the tunes into `folder` (a joiner's own), making their folders.
// False when a name is not a relative DOS name or a write fails.
bool write_tunes(const std::string &folder, const Files &tunes);

} // namespace net
