/*
 * Turns pad events into key bytes. button() and stick() only record what is down in the pad's
 * slot; update() compares that with what was last sent and appends the difference to the caller's
 * buffer. Events for a pad that holds no slot are dropped.
 */
#include "host/common/pads.h"

namespace common {

const char *const pad_button_names[pad_button_count] = {"left", "right", "up", "down", "a",
                                                        "b",    "x",     "y",  "lb",   "rb"};

bool Pads::plug(int id) {
    if (slot(id) >= 0) return true;
    for (Pad &p : pads_)
        if (p.id < 0) {
            p = Pad{};
            p.id = id;
            return true;
        }
    return false;
}

void Pads::unplug(int id, Bytes &out) {
    const int s = slot(id);
    if (s < 0) return;
    // With both sources cleared, update() sends a release for each key still held, so none stays
    // down once the pad is gone.
    pads_[s].pressed = {};
    pads_[s].tilted = {};
    update(s, out);
    pads_[s].id = -1;
}

void Pads::button(int id, PadButton b, bool down, Bytes &out) {
    const int s = slot(id);
    if (s < 0) return;
    pads_[s].pressed[static_cast<int>(b)] = down;
    update(s, out);
}

void Pads::stick(int id, bool vertical, int value, Bytes &out) {
    const int s = slot(id);
    if (s < 0) return;
    auto &tilted = pads_[s].tilted; // left, right, up, down
    const int low = vertical ? 2 : 0;
    tilted[low] = value < -dead_zone;
    tilted[low + 1] = value > dead_zone;
    update(s, out);
}

int Pads::slot(int id) const {
    for (int s = 0; s < max_pads; ++s)
        if (pads_[s].id == id) return s;
    return -1;
}

// Sends the keys whose held state changed, releases first: a direction is
// held by the d-pad or by the stick.
void Pads::update(int s, Bytes &out) {
    Pad &p = pads_[s];
    for (const bool pressing : {false, true})
        for (int b = 0; b < pad_button_count; ++b) {
            // The first four buttons are the directions, in the order of `tilted`. Centring the
            // stick while the d-pad holds the same direction sends nothing.
            const bool now = p.pressed[b] || (b < 4 && p.tilted[b]);
            if (now == p.held[b] || now != pressing) continue;
            p.held[b] = now;
            out.push_back(pad_prefix);
            // Button A (4) in slot 1 is 0x34 when pressed and 0xB4 when released.
            out.push_back(
                static_cast<uint8_t>(pad_byte(s, static_cast<PadButton>(b)) | (now ? 0 : 0x80)));
        }
}

} // namespace common
