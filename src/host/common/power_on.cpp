#include "host/common/power_on.h"

#include <cmath>

#include "host/common/sound_setup.h"

namespace common {

PowerOn power_on_of(const Options &options, uint32_t unseeded) {
    return {options.sound_card, options.blaster, options.seed.value_or(unseeded)};
}

void power_on(const PowerOn &power) {
    pc::reset();
    set_up_sound(power.sound_card, power.blaster ? power.blaster->c_str() : nullptr);
    pc::set_calendar(power.seed);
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
