// Game pads as keys no keyboard sends: each pad in the slot it got when
// plugged in (the first free of four), each button of it one key, sent to
// the keyboard controller as 0xE2 and the byte 0x20 + 16 * slot + button
// (bit 7 set on release). The game knows them as codes 0xA0 and up.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/keystroke.h"

namespace common {

constexpr int max_pads = 4;
constexpr uint8_t pad_prefix = pc::extra_prefix;

// The pad's keys, in code order.
enum class PadButton : uint8_t { Left, Right, Up, Down, A, B, X, Y, LB, RB };
constexpr int pad_button_count = 10;
extern const char *const pad_button_names[pad_button_count]; // "left", ... "rb"

constexpr uint8_t pad_byte(int slot, PadButton b) {
    return static_cast<uint8_t>(0x20 + 16 * slot + static_cast<int>(b));
}

class Pads {
  public:
    using Bytes = std::vector<uint8_t>;

    // A stick this far from centre (of 32767) holds the d-pad's direction.
    static constexpr int dead_zone = 12000;

    // A pad plugged in gets the first free slot; false when all four are taken.
    bool plug(int id);
    // Releases what the pad held and frees its slot.
    void unplug(int id, Bytes &out);
    void button(int id, PadButton b, bool down, Bytes &out);
    // A stick axis from -32768 to 32767 (negative: left or up).
    void stick(int id, bool vertical, int value, Bytes &out);

    // The slot of a pad, or -1 when it is not plugged in.
    int slot(int id) const;

  private:
    struct Pad {
        int id = -1;
        std::array<bool, pad_button_count> pressed{}; // buttons and d-pad
        std::array<bool, 4> tilted{};                 // the stick, as d-pad directions
        std::array<bool, pad_button_count> held{};    // as sent to the keyboard
    };
    void update(int slot, Bytes &out);
    std::array<Pad, max_pads> pads_;
};

} // namespace common
