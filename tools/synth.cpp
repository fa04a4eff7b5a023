/*
 * Turns a text description of sound effects into signed 8-bit samples. parse collects the effects
 * and hands their voice lines to parse_voice; both throw on bad input. render has add_voice sum
 * the voices into one buffer of doubles, then scales it so that the loudest sample meets the
 * effect's peak, which makes voice levels matter only relative to each other within an effect.
 * Noise is seeded from the effect's number and the voice's position, so the output repeats from
 * run to run.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace synth {
namespace {

const std::map<std::string, Wave> wave_names = {
    {"sine", Wave::Sine},         {"square", Wave::Square}, {"saw", Wave::Saw},
    {"triangle", Wave::Triangle}, {"noise", Wave::Noise},
};

} // namespace

Voice parse_voice(const std::string &line, const std::string &owner) {
    std::istringstream words(line);
    std::string name;
    Voice v;
    words >> name >> v.from_hz >> v.to_hz >> v.level >> v.start >> v.length >> v.attack >> v.curve;
    auto wave = wave_names.find(name);
    if (!words || wave == wave_names.end() || v.length <= 0 || v.from_hz < 0 || v.to_hz < 0)
        throw std::runtime_error(owner + ": bad voice: " + line);
    v.wave = wave->second;
    std::string option;
    while (words >> option) {
        double *field = option == "lowpass"   ? &v.lowpass
                        : option == "tremolo" ? &v.tremolo
                                              : nullptr;
        if (!field || !(words >> *field)) throw std::runtime_error(owner + ": bad option: " + line);
    }
    return v;
}

namespace {

// Deterministic noise: a 32-bit linear congruential generator.
struct Noise {
    uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits give 0..2^24 - 1, so the result runs from -1 to just under 1.
        return static_cast<double>(state >> 8) / (1 << 23) - 1.0;
    }
};

double oscillator(Wave wave, double phase) {
    double f = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2 * M_PI * f);
    case Wave::Square:
        return f < 0.5 ? 1.0 : -1.0;
    case Wave::Saw:
        return 2 * f - 1;
    case Wave::Triangle:
        return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
    case Wave::Noise:
        break;
    }
    return 0;
}

void add_voice(std::vector<double> &out, const Voice &v, uint32_t seed, double sample_rate) {
    Noise noise{seed};
    double phase = 0, held = 0, filtered = 0;
    int first = static_cast<int>(v.start * sample_rate);
    int count = static_cast<int>(v.length * sample_rate);
    // One-pole low-pass coefficient: 1000 Hz at 11000 samples a second gives 1 - e^-0.571, about
    // 0.435. An alpha of 1 passes each value unchanged.
    double alpha = v.lowpass > 0 ? 1 - std::exp(-2 * M_PI * v.lowpass / sample_rate) : 1;
    for (int i = 0; i < count && first + i < static_cast<int>(out.size()); i++) {
        double t = static_cast<double>(i) / count; // 0..1 through the voice
        // Geometric sweep: 400 to 100 Hz passes 200 Hz at t = 0.5. The 1e-9 floor avoids dividing
        // by zero, and the next line turns a zero start into a constant 0 Hz.
        double hz = v.from_hz * std::pow(v.to_hz / std::max(v.from_hz, 1e-9), t);
        if (v.from_hz == 0) hz = 0;
        double value;
        if (v.wave == Wave::Noise) {
            double before = phase;
            phase += hz / sample_rate;
            // At 0 Hz a new random value comes every sample, otherwise only when phase enters a
            // new whole number; in between the last one is held.
            if (hz == 0 || std::floor(phase) != std::floor(before)) held = noise.next();
            value = held;
        } else {
            phase += hz / sample_rate;
            value = oscillator(v.wave, phase);
        }
        filtered += alpha * (value - filtered);
        double seconds = static_cast<double>(i) / sample_rate;
        // The decay counts t from the voice's start, not from the end of the attack: length 1,
        // attack 0.1 and curve 2 continue at 0.81. A zero attack never reaches the division.
        double envelope = seconds < v.attack ? seconds / v.attack : std::pow(1 - t, v.curve);
        if (v.tremolo > 0) envelope *= 0.5 + 0.5 * std::cos(2 * M_PI * v.tremolo * seconds);
        out[first + i] += v.level * envelope * filtered;
    }
}

} // namespace

std::vector<Effect> parse(std::istream &in) {
    std::vector<Effect> effects;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "effect") {
            Effect e;
            if (words >> e.number >> e.samples >> e.peak) std::getline(words >> std::ws, e.role);
            // A failed read leaves role empty, so this test catches it too. The limit of 127 keeps
            // the scaled samples within int8_t.
            if (e.samples <= 0 || e.peak <= 0 || e.peak > 127 || e.role.empty())
                throw std::runtime_error("bad effect line: " + line);
            effects.push_back(e);
        } else if (effects.empty()) {
            throw std::runtime_error("voice before any effect: " + line);
        } else {
            effects.back().voices.push_back(
                parse_voice(line, "effect " + std::to_string(effects.back().number)));
        }
    }
    return effects;
}

std::vector<int8_t> render(const Effect &effect, double sample_rate) {
    std::vector<double> mix(effect.samples, 0.0);
    for (size_t i = 0; i < effect.voices.size(); i++)
        add_voice(mix, effect.voices[i], static_cast<uint32_t>(effect.number * 1000 + i + 1),
                  sample_rate);
    double loudest = 0;
    for (double s : mix) loudest = std::max(loudest, std::fabs(s));
    // A mix peaking at 1.6 with peak 112 scales by 70; a silent one scales by 0 instead of
    // dividing by zero.
    double scale = loudest > 0 ? effect.peak / loudest : 0;
    std::vector<int8_t> out(effect.samples);
    for (int i = 0; i < effect.samples; i++)
        out[i] = static_cast<int8_t>(std::lround(mix[i] * scale));
    return out;
}

} // namespace synth
