/*
 * Brings the virtual PC to a game's starting state, runs a program on it and turns time limits
 * into timer ticks.
 */
#include "host/common/power_on.h"

#include <cmath>

#include "host/common/sound_setup.h"

namespace common {

void power_on(const GameStart &start, const pc::SoundCard &card) {
    pc::reset();
    const std::optional<pc::SoundCard> model =
        start.card ? sound_card_named(*start.card) : std::nullopt;
    // When the start names no card, or the lookup finds none, `card` is used.
    set_up_sound(model.value_or(card), start.blaster ? start.blaster->c_str() : nullptr);
    pc::set_key_repeat(start.keyboard);
    pc::set_calendar(start.seed);
}

int run_program(void (*program)()) {
    try {
        program();
    } catch (const pc::Exit &e) {
        return e.code;
    }
    return 0;
}

uint64_t stop_tick(double seconds) {
    return static_cast<uint64_t>(std::llround(seconds * pc::pit_hz));
}

} // namespace common
