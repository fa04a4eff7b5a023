/*
 * Turns the text of players.cfg into slots and back, picks the players a machine brings, and seats
 * joiners in the host's roster. Parsing uses the game's own line readers and also keeps each
 * slot's raw lines, which are what formatting writes out. Seating makes new lines for the slots it
 * fills, so slots it leaves alone come through parse, seat and format with their lines unchanged.
 * A slot's fields and its lines therefore have to be changed together.
 */
#include "host/net/roster.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "frontend/roster.h"

namespace net {
namespace {

// The lines of the text as the game's reader gets them (fgets into
// playerlinesize bytes), the last one ended like the others.
std::vector<std::string> file_lines(std::string text) {
    // The final newline also lets the search below succeed each time; otherwise npos + 1 would
    // wrap to 0 and the loop would not advance.
    if (!text.empty() && text.back() != '\n') text += '\n';
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t most = playerlinesize - 1;
        // One byte less than the buffer, as fgets keeps room for the terminating zero. A longer
        // line is cut there and its rest becomes a line of its own.
        const std::size_t end = std::min(text.find('\n', at) + 1, at + most);
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// Keys handed to joined slots: letters, digits and punctuation of the
// main block, in rows, so a slot's keys lie together. What the menus
// answer to stays with them: Enter, Esc, Space, the function keys, the
// arrows and the keypad, Q, Y and N.
constexpr uint16_t spare_keys[] = {
    0x11, 0x12, 0x13, 0x14, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,             // W .. ]
    0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2B, // A .. '  backslash
    0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x32, 0x33, 0x34, 0x35,                   // Z .. /
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, // 1 .. =
};

// Computer players' keys count as used, those of unused slots do not. Slot `except` is skipped
// because its keys are just being chosen.
bool used_by_others(const Roster &roster, std::size_t except, uint16_t key) {
    for (std::size_t i = 0; i < roster.size(); ++i)
        if (i != except && roster[i].used &&
            std::find(roster[i].keys.begin(), roster[i].keys.end(), key) != roster[i].keys.end())
            return true;
    return false;
}

} // namespace

// Line breaks are dropped before the search for PLAYER, since dropping one can form the word:
// "PLA\nYER" becomes "PLAYER", then "Player". The replacement has the same length, so the size
// limit still holds.
std::string roster_name(const std::string &name) {
    std::string out;
    for (char c : name)
        if (c != '\n' && c != '\r' && out.size() < max_name_bytes) out += c;
    // The game takes any line holding PLAYER for the start of a slot.
    for (std::size_t at; (at = out.find("PLAYER")) != std::string::npos;)
        out.replace(at, 6, "Player");
    return out;
}

// Read as the game reads the file, each slot's lines kept as they are.
Roster parse_roster(const std::string &text) {
    // Not initialized here: a record is set when its slot is first seen, so only those of used
    // slots may be read.
    std::array<PLAYER, max_players> records;
    Roster roster;
    int slot = 0;
    RosterSlot *current = nullptr;
    for (const std::string &line : file_lines(text)) {
        if (playerslotline(line.c_str(), &slot)) {
            // A slot number outside 0..3 clears `current`, so the lines up to the next slot line
            // are dropped, like those before the first one.
            current = slot >= 0 && slot < static_cast<int>(max_players) ? &roster[slot] : nullptr;
            // A second slot line for the same slot does not reset it: the record is read on and
            // the lines are added to the earlier ones.
            if (current && !current->used) { // a new player's, until the file says otherwise
                current->used = true;
                PLAYER &p = records[slot];
                p = PLAYER{};
                p.controltype = control_human;
                std::copy(std::begin(defaultkeys), std::end(defaultkeys), p.pkey);
            }
        } else if (current) {
            readplayerline(&records[slot], line.c_str());
        }
        if (current) current->lines.push_back(line);
    }
    for (std::size_t i = 0; i < max_players; ++i) {
        if (!roster[i].used) continue;
        roster[i].name = records[i].name;
        roster[i].computer = records[i].controltype == control_computer;
        std::copy(std::begin(records[i].pkey), std::end(records[i].pkey), roster[i].keys.begin());
    }
    return roster;
}

std::string format_roster(const Roster &roster) {
    std::string text;
    for (std::size_t i = 0; i < roster.size(); ++i) {
        if (!roster[i].used) continue;
        int slot = -1;
        // A slot without a slot line of its own gets one, or its lines would be read as part of
        // the slot before. Slots come out in number order, whatever order the file had.
        if (roster[i].lines.empty() || !playerslotline(roster[i].lines[0].c_str(), &slot))
            text += "PLAYER " + std::to_string(i) + "\n";
        for (const std::string &line : roster[i].lines) text += line;
    }
    return text;
}

// All or nothing: one name that is not found gives an empty result, even if others matched.
// Computer players are passed over, and the first match in slot order wins.
std::vector<RosterSlot> joining_players(const Roster &roster, const std::vector<std::string> &names,
                                        std::string &error) {
    std::vector<RosterSlot> players;
    for (const std::string &name : names) {
        auto it = std::find_if(roster.begin(), roster.end(), [&](const RosterSlot &s) {
            return s.used && !s.computer && strcasecmp(s.name.c_str(), name.c_str()) == 0;
        });
        if (it == roster.end()) {
            error = "no human player named '" + name + "' in players.cfg";
            return {};
        }
        players.push_back(*it);
    }
    if (names.empty()) {
        auto it = std::find_if(roster.begin(), roster.end(),
                               [](const RosterSlot &s) { return s.used && !s.computer; });
        if (it == roster.end()) {
            error = "players.cfg has no human player to join with";
            return {};
        }
        players.push_back(*it);
    }
    return players;
}

// Works on a copy and stores it only at the end, so a failure halfway leaves the roster alone. No
// names also give an empty result, so emptiness alone does not prove a failure.
std::vector<Seat> seat_players(Roster &roster, const std::vector<std::string> &names) {
    Roster seated = roster;
    std::vector<Seat> seats;
    std::vector<bool> taken(max_players, false);
    for (const std::string &name : names) {
        // max_players stands for "none found yet". The search for a computer player runs only if
        // no slot is free.
        std::size_t slot = max_players;
        for (std::size_t i = 0; i < max_players && slot == max_players; ++i)
            if (!seated[i].used) slot = i;
        for (std::size_t i = 0; i < max_players && slot == max_players; ++i)
            if (seated[i].computer && !taken[i]) slot = i;
        if (slot == max_players) return {};
        taken[slot] = true;
        RosterSlot &s = seated[slot];
        // Replaces the whole slot, which also frees a computer player's old keys for use.
        s = RosterSlot{true, roster_name(name), false, {}, {}};
        std::size_t next = 0;
        for (uint16_t &key : s.keys) {
            // `next` only moves forward, which keeps the slot's own keys distinct, as
            // used_by_others does not look at them. If the others use 0x11 and 0x12, this player
            // gets 0x13, 0x14 and 0x16 to 0x1B, and the next one starts at 0x1E.
            while (next < std::size(spare_keys) && used_by_others(seated, slot, spare_keys[next]))
                ++next;
            // Three other slots hold at most 24 keys, so at least 19 of the 43 spare ones remain
            // for the 8 needed; a shorter table could run out.
            if (next == std::size(spare_keys)) return {};
            key = spare_keys[next++];
        }
        char keys[64];
        // Eight codes of up to four hex digits make at most 46 bytes with the terminating zero, so
        // 64 are enough.
        std::snprintf(keys, sizeof keys, "KEYS %X %X %X %X %X %X %X %X\n", s.keys[0], s.keys[1],
                      s.keys[2], s.keys[3], s.keys[4], s.keys[5], s.keys[6], s.keys[7]);
        s.lines = {"PLAYER " + std::to_string(slot) + "\n", "NAME " + s.name + "\n",
                   "CONTROLTYPE H\n", keys, "SMARTS 0\n"};
        // One seat per name, in the order of `names`, so a caller can match them by position.
        seats.push_back({static_cast<uint8_t>(slot), s.keys});
    }
    roster = seated;
    return seats;
}

} // namespace net
