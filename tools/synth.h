// A small synthesizer for the game's effect samples: each effect is a sum
// of voices (oscillator or noise with a pitch sweep, an envelope and an
// optional low-pass filter), rendered at 11000 samples a second and scaled
// to its peak as signed 8-bit values.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace synth {

constexpr int rate = 11000;
constexpr int peak = 112; // unless the effect gives its own

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Voice {
    Wave wave = Wave::Sine;
    double from_hz = 0, to_hz = 0; // exponential sweep over the voice's length;
                                   // for noise the rate of new random values
    double level = 0;
    double start = 0, length = 0; // seconds
    double attack = 0;            // seconds of linear rise
    double curve = 1;             // decay to silence: (1 - t)^curve
    double lowpass = 0;           // cutoff in Hz, 0 for none
    double tremolo = 0;           // Hz of a full-depth amplitude wobble, 0 for none
};

struct Effect {
    int number = 0;
    int samples = 0;
    int peak = synth::peak; // the loudest sample, of 127
    std::string role;
    std::vector<Voice> voices;
};

// One voice line "WAVE FROM TO LEVEL START LENGTH ATTACK CURVE [lowpass HZ]
// [tremolo HZ]"; `owner` names its effect or instrument in the message
// thrown for a bad line.
Voice parse_voice(const std::string &line, const std::string &owner);

// The description: per effect a line "effect NUMBER SAMPLES PEAK ROLE..."
// followed by its voice lines "WAVE FROM TO LEVEL START LENGTH ATTACK CURVE
// [lowpass HZ] [tremolo HZ]"; '#' starts a comment. Throws on a bad line.
std::vector<Effect> parse(std::istream &in);

// The effect's samples at `sample_rate` a second, the same for the same
// description.
std::vector<int8_t> render(const Effect &effect, double sample_rate = rate);

} // namespace synth
