// The messages of network play and their wire form. Every message starts
// with the magic, the protocol version, its type and the length of its
// body; every field is bounded, every text printable ASCII. Decoding checks
// all of it: a message that does not read whole and exactly is refused
// with a reason, which is itself printable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/common/game_start.h"
#include "host/common/script.h"

namespace net {

constexpr uint32_t magic = 0x54425831; // "TBX1"
constexpr uint16_t protocol_version = 1;

constexpr std::size_t max_players = 4;      // players one machine brings; slots of a roster
constexpr std::size_t max_name_bytes = 19;  // a player's name
constexpr std::size_t max_text_bytes = 200; // reasons, notices, versions, card names
constexpr std::size_t max_files = 16;
constexpr std::size_t max_folder_depth = 3;
constexpr std::size_t max_file_name_bytes = 12 * (max_folder_depth + 1) + max_folder_depth;
constexpr std::size_t max_file_bytes = 1 << 20; // a tune is at most the far heap's size
constexpr std::size_t max_events = 4096;        // key events in one Input or Frame
constexpr std::size_t max_event_bytes = 64;     // bytes of one key event
constexpr std::size_t max_message_bytes = 20 << 20;
constexpr uint64_t max_end_ms = uint64_t{1} << 53; // a start's end, held exactly

// Bytes the keyboards send at a virtual millisecond since the game's start.
using KeyEvent = common::KeyEvent;

// Joiner -> host, first: who comes. A watcher brings no players.
struct Hello {
    std::string release; // the program's release version
    bool watcher = false;
    std::vector<std::string> players; // names, at most max_players
    bool operator==(const Hello &) const = default;
};

// Either way: the other side will not play, and why. Ends the session.
struct Refuse {
    std::string reason;
    bool operator==(const Refuse &) const = default;
};

// Host -> joiners while waiting: the roster's slots as the waiting
// screen lists them, and how many watch.
struct Lobby {
    std::vector<std::string> seats; // at most max_players lines
    uint16_t watchers = 0;
    bool operator==(const Lobby &) const = default;
};

// One of a joiner's players in the shared roster: its slot and the keys
// (the game's key codes, one per action) the slot has there.
struct Seat {
    uint8_t slot = 0; // 0..3
    std::array<uint16_t, 8> keys{};
    bool operator==(const Seat &) const = default;
};

// Host -> joiner: the game starts; everything that sets its course (the
// start a replay's header holds, its end the host's time limit in whole
// milliseconds), and what the network adds around it.
struct Start {
    uint8_t machine = 0; // the joiner's number in the stream (1..)
    common::GameStart game;
    uint32_t delay_ms = 0; // the input delay every machine uses
    // The tunes the configuration names: relative DOS name, contents.
    std::vector<std::pair<std::string, std::string>> tunes;
    std::vector<Seat> seats; // the joiner's players, in the order of its Hello
    bool operator==(const Start &) const = default;
};

// Joiner -> host: its keys, and how far its input is complete: no event
// of it at a millisecond below `horizon_ms` is still to come.
struct Input {
    uint64_t horizon_ms = 0;
    std::vector<KeyEvent> events;
    bool operator==(const Input &) const = default;
};

// Host -> everyone: the shared stream's next events, in the order they
// are fed; every event below `horizon_ms` is now known.
struct Frame {
    uint64_t horizon_ms = 0;
    std::vector<KeyEvent> events;
    bool operator==(const Frame &) const = default;
};

// Either way: the hash of the virtual PC at a virtual second.
struct Digest {
    uint32_t second = 0;
    uint64_t hash = 0;
    bool operator==(const Digest &) const = default;
};

// Host -> everyone: something every player should read (a machine left).
struct Notice {
    std::string text;
    bool operator==(const Notice &) const = default;
};

// Host -> everyone: the game ends. An empty reason: it ended by itself at
// `ms` (the stream is complete); otherwise why it was stopped.
struct End {
    uint64_t ms = 0;
    std::string reason;
    bool operator==(const End &) const = default;
};

using Message = std::variant<Hello, Refuse, Lobby, Start, Input, Frame, Digest, Notice, End>;

std::vector<uint8_t> encode(const Message &message);

// The message in `data`, or why it is not one: the magic, the version
// ("another version" reason names both), the type, a length or a field
// out of bounds, bytes left over.
struct Decoded {
    std::optional<Message> message;
    std::string error;
    bool other_version = false; // the magic matched, the protocol did not
};
Decoded decode(const uint8_t *data, std::size_t size);

// `frame` as frames a reader takes, of at most max_events events each: all
// but the last tell only the horizon already known, `known_ms`.
std::vector<Frame> split_frame(const Frame &frame, uint64_t known_ms);

// A plain DOS file name of the game's: 1 to 8 characters, optionally a dot
// and 1 to 3 more, of letters, digits and _ - ! # $ % & ' ( ) @ ^ { } ~;
// no path, no "..", nothing absolute.
bool plain_dos_name(const std::string &name);
// Plain names joined by backslashes (a file in the game's folders, such as
// tunes\duel.mod), at most max_folder_depth folders deep.
bool relative_dos_name(const std::string &name);

} // namespace net
