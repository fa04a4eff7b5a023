// libFuzzer target: the configuration reader on arbitrary text, served from
// memory. The music volume must stay in its range, every playlist name be a
// terminated file name taken from the text, every switch hold one of its
// values, a setting whose keyword is absent keep its default, and the
// high scores go off only for a game-play keyword.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/sb.h"
#include "engine/records.h"
#include "frontend/config.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/machine.h"

namespace {

std::string file, upper;
uint32_t heap_free;

struct Default {
    const char *keyword;
    const int16_t *setting;
    int16_t value;
};
const Default defaults[] = {
    {"MUSICVOLUME", &musicvolume, 50},
    {"STARTSPEED", &startspeed, 70},
    {"FRAMESBETWEENSPEEDUPS", &frames_per_speedup, 700},
    {"SPECIALLIFETIME", &special_lifetime, 1200},
    {"MAXTIMETOSPECIAL", &maxtime_to_special, 200},
    {"TETRISSPECIAL", &tetrisspecial, 14},
    {"ANTEDOTEFREQUENCY", &antedote_probability, 25},
    {"NUMROUNDS", &totalrounds, 5},
    {"GAMESPEED", &gamespeed, 10},
    {"STRESSMODE", &stressmode, 0},
    {"SNAPSHOTMODE", &snapshotmode, 0},
    {"HIRES", &hires, 0},
};
const char *const gameplay[] = {"STARTSPEED",       "FRAMESBETWEENSPEEDUPS", "SPECIALLIFETIME",
                                "MAXTIMETOSPECIAL", "TETRISSPECIAL",         "ANTEDOTEFREQUENCY",
                                "GAMESPEED",        "PERCENTSPEEDUP"};

bool valid_name(const char *name) {
    const std::size_t length = std::strlen(name);
    return length > 0 && std::isalnum(static_cast<unsigned char>(name[0])) &&
           std::all_of(name, name + length, isfilechar) &&
           memmem(file.data(), file.size(), name, length) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The console's mirror of the text screen goes nowhere, without a system call.
    cookie_io_functions_t sink{};
    sink.write = [](void *, const char *, std::size_t n) { return static_cast<ssize_t>(n); };
    stdout = fopencookie(nullptr, "w", sink);
    pc::reset();
    pc::serve_from_memory(configfilename, &file);
    heap_free = farcoreleft();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    resetrecords();
    resetconfig();
    if (farcoreleft() != heap_free) std::abort(); // the playlist given back whole
    file.assign(reinterpret_cast<const char *>(data), size);
    pc::feed_keyboard(0x1C); // the key the closing prompt waits for
    pc::feed_keyboard(0x9C);
    readconfig();

    upper = file;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto mentions = [](const char *keyword) {
        return memmem(upper.data(), upper.size(), keyword, std::strlen(keyword)) != nullptr;
    };

    if (musicvolume < 0 || musicvolume > 99) std::abort();
    if ((soundtype != sound_none && soundtype != sound_blaster && soundtype != sound_speaker) ||
        (debug_lowdsp != 0 && debug_lowdsp != 512) || (hires != 0 && hires != 1) ||
        (stressmode != 0 && stressmode != 1) || (snapshotmode != 0 && snapshotmode != 1) ||
        (highscoreson != 0 && highscoreson != 1))
        std::abort();
    for (const Default &d : defaults)
        if (!mentions(d.keyword) && *d.setting != d.value) std::abort();
    if (!mentions("SAMPLERATE") && tetrissamplerate != 22000) std::abort();
    if (!mentions("PERCENTSPEEDUP") && speedup != 0.95) std::abort();
    if (!highscoreson && std::none_of(std::begin(gameplay), std::end(gameplay), mentions))
        std::abort();

    if (numtunes < 0 || numtunes > 100 || (numtunes > 0 && !mentions("MOD") && !mentions("S3M")))
        std::abort();
    for (int i = 0; i < 100; i++) {
        const MUSIC &m = tune[i];
        if (i >= numtunes ? m.name != nullptr
                          : !m.name || (m.type != 'O' && m.type != 'S') || !valid_name(m.name))
            std::abort();
    }
    return 0;
}
