// A round with a MOD tune: loaded through its DOS name, played at the
// music volume, faded out, stopped and freed at the round's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "audio/mod.h"
#include "audio/modfile.h"
#include "pc/dos.h"
#include "support/players.h"

using namespace testplayers;

namespace {

TEST(RoundMusic, LoadedPlayedThenFadedStoppedAndFreed) {
    resetengine(5);
    soundtype = 1;
    musicvolume = 40;
    modfile::Module m;
    const std::string dir = testing::TempDir() + "RoundTunes";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Round.MOD", std::ios::binary) << m.bytes();
    const std::string name = testing::TempDir() + "ROUNDTUNES\\round.mod";
    static char path[256];
    std::snprintf(path, sizeof path, "%s", name.c_str());
    numtunes = 1;
    tune[0].name = path;
    tune[0].type = 'O';
    totalrounds = 1;
    addplayer(0);

    const uint32_t before = farcoreleft();
    initmod();
    playgame();
    // Each frame sets the music volume; only a song that played is faded
    // from it to 0, then stopped (a reset waits) and freed.
    EXPECT_EQ(mod_volume, 0);
    EXPECT_EQ(mod_data, nullptr);
    EXPECT_EQ(mod_on, 0);
    EXPECT_EQ(mod_reset, 1);
    EXPECT_EQ(farcoreleft(), before);
    numtunes = 0;
}

} // namespace
