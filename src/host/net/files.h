// The files a network game starts from, as they travel: the game's own
// (tumblox.cfg, players.cfg, hiscores.dat) and every tune the
// configuration names, each under its DOS name relative to the game's
// folder, which a joiner checks before it writes anything.
#pragma once

#include <string>

#include "host/common/dos_names.h"

namespace net {

using common::Files;

// The tunes the configuration text names (its MOD and S3M lines), read
// through the DOS view; those missing or too large are left out.
Files tunes_named(const std::string &config);

// Of `tunes`, those the game's data folder `data` does not hold as they
// are: the user's own, which a replay carries.
Files own_tunes(Files tunes, const std::string &data);

} // namespace net
