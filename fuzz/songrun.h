// Shared body of the song loader targets: the loader on arbitrary bytes,
// then a bounded run of its player over what loaded. Every failure and
// every freed song must give back all the memory taken, and a song that
// loaded takes the memory its size function promised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/sb.h"
#include "memfile.h"
#include "pc/dos.h"

// One song format's loader and player.
template <typename Song> struct SongPlayer {
    Song *(*load)(const char *name, char *err);
    void (*free)(Song *song);
    uint32_t (*size)(const char *name);
    void (*init)();
    void (*command)(int command);
    void (*play)();
    Song *&data;
    int16_t &volume;
    int16_t &on;
};

constexpr int song_halves = 150; // 30 ticks of 80 samples: 5 rows at speed 6, tempo 125

template <typename Song, int errsize>
int load_and_play(const SongPlayer<Song> &p, const uint8_t *data, std::size_t size) {
    memfile::fill(data, size);

    const uint32_t before = farcoreleft();
    char err[errsize];
    Song *song = p.load(memfile::path.c_str(), err);
    if (!song) {
        if (farcoreleft() != before || !err[0]) std::abort();
        return 0;
    }
    if (p.size(memfile::path.c_str()) != before - farcoreleft()) std::abort();
    std::vector<int16_t> mix(21);
    mix_buffer = mix.data();
    dma_bufferlen = 16;
    sample_rate = 4000;
    p.init();
    p.volume = 100;
    p.data = song;
    song->repeatmusic = -1;
    p.command(0);
    for (int i = 0; i < song_halves && p.on; i++) p.play();
    p.command(1);
    p.data = nullptr;
    p.free(song);
    mix_buffer = nullptr;
    if (farcoreleft() != before) std::abort();
    return 0;
}
