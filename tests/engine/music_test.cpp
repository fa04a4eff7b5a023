// A round with a MOD or an S3M tune: loaded through its DOS name, played
// at the music volume, faded out, stopped and freed at the round's end.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/mod.h"
#include "audio/modfile.h"
#include "audio/s3m.h"
#include "audio/s3mfile.h"
#include "pc/dos.h"
#include "support/players.h"

using namespace testplayers;

namespace {

// One kind of tune: its file, and the player's state after the round.
struct Kind {
    const char *file;
    char type;
    std::string bytes;
    void (*init)();
    int16_t (*volume)();
    bool (*freed)();
    int16_t (*on)();
    int32_t (*reset)();
};

s3mfile::Module s3mtune() {
    s3mfile::Module m;
    m.instruments = {s3mfile::flat(500)};
    m.note(0, 0, 0, s3mfile::note(4, 0), 1);
    return m;
}

TEST(RoundMusic, LoadedPlayedThenFadedStoppedAndFreed) {
    const Kind kinds[] = {
        {"Round.MOD", 'O', modfile::Module{}.bytes(), initmod, [] { return mod_volume; },
         [] { return mod_data == nullptr; }, [] { return mod_on; },
         [] { return int32_t{mod_reset}; }},
        {"Round.S3M", 'S', s3mtune().bytes(), inits3m, [] { return s3m_volume; },
         [] { return s3m_data == nullptr; }, [] { return s3m_on; }, [] { return s3m_reset; }},
        // On the other kind's line: the signature in the file decides.
        {"Named.MOD", 'O', s3mtune().bytes(), inits3m, [] { return s3m_volume; },
         [] { return s3m_data == nullptr; }, [] { return s3m_on; }, [] { return s3m_reset; }},
        {"Named.S3M", 'S', modfile::Module{}.bytes(), initmod, [] { return mod_volume; },
         [] { return mod_data == nullptr; }, [] { return mod_on; },
         [] { return int32_t{mod_reset}; }},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.file);
        resetengine(5);
        soundtype = sound_blaster;
        musicvolume = 40;
        const std::string dir = testing::TempDir() + "RoundTunes";
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/" + k.file, std::ios::binary) << k.bytes;
        std::string file = k.file; // named in another case
        for (char &c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string name = testing::TempDir() + "ROUNDTUNES\\" + file;
        static char path[256];
        std::snprintf(path, sizeof path, "%s", name.c_str());
        numtunes = 1;
        tune[0].name = path;
        tune[0].type = k.type;
        totalrounds = 1;
        addplayer(0);

        const uint32_t before = farcoreleft();
        k.init();
        playgame();
        // Each frame sets the music volume; only a song that played is faded
        // from it to 0, then stopped (a reset waits) and freed.
        EXPECT_EQ(k.volume(), 0);
        EXPECT_TRUE(k.freed());
        EXPECT_EQ(k.on(), 0);
        EXPECT_EQ(k.reset(), 1);
        EXPECT_EQ(farcoreleft(), before);
        numtunes = 0;
    }
}

} // namespace
