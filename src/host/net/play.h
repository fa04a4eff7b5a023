// A network game from the command line: --host, --join or --watch. The
// host waits for its joiners, sends the start and runs the game; a joiner
// waits for the start, lays the host's files out in a folder of its own
// (as a replay does) and runs the same game.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/common/folders.h"
#include "host/common/game_start.h"
#include "host/common/link.h"
#include "host/common/options.h"
#include "host/common/script.h"

namespace net {

// Runs the game of `start` on the virtual PC with the link (a window or
// headless).
using RunGame = std::function<int(const common::Options &options, const common::GameStart &start,
                                  common::Script script, common::Link &link)>;

// The waiting screen: shows the lines for a moment and says whether to go
// on waiting, to start (the host's Enter, when `can_start`) or to give up.
enum class Waiting { Wait, Start, Cancel };
using WaitingScreen = std::function<Waiting(const std::string &heading,
                                            const std::vector<std::string> &lines, bool can_start)>;

// The exit code: the game's, or 0 when the waiting screen is left. Throws
// Failure when the network game cannot be had (1) or a file named on the
// command line or a player to join as will not do (2).
int play(const common::Options &options, const common::Folders &folders, const RunGame &run,
         const WaitingScreen &screen = nullptr);

} // namespace net
