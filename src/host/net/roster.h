// The roster file (players.cfg) as network play needs it: who a machine's
// human players are and what keys they use, and the host's roster with
// the joiners' players seated in it, each slot's keys its own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/net/messages.h"

namespace net {

struct RosterSlot {
    bool used = false;
    std::string name;
    bool computer = false;
    std::array<uint16_t, 8> keys{}; // the game's key codes, one per action
    std::vector<std::string> lines; // as the file has them
};
using Roster = std::array<RosterSlot, max_players>;

// The slots as the game's own reader sees them (readplayerline), each
// with the lines that make it; and back to the file's text.
Roster parse_roster(const std::string &text);
std::string format_roster(const Roster &roster);

// The humans of a machine's own roster who join: those named (matched
// without regard to case), or else the first. An error text names a
// player who is not there.
std::vector<RosterSlot> joining_players(const Roster &roster, const std::vector<std::string> &names,
                                        std::string &error);

// Seats players named `names` in the host's roster: each in the first
// free slot, or else in place of the first computer player, with keys no
// other slot uses (nor the keys the menus need). Empty when there is no
// room for them all (the roster is left as it was).
std::vector<Seat> seat_players(Roster &roster, const std::vector<std::string> &names);

// The name as the roster file can hold it: at most 19 bytes, on one line,
// without the word that starts a slot.
std::string roster_name(const std::string &name);

} // namespace net
