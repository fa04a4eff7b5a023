// The tunes the shipped tumblox.cfg names: each is there, loads in a small
// part of the game's memory, and the tune player plays it for 1 to 3 minutes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mod.h"
#include "audio/s3m.h"
#include "frontend/tune.h"
#include "host/command_line.h"
#include "host/headless/run.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

struct Tune {
    std::string path;
    char type; // 'O' MOD, 'S' S3M
};

// The MOD and S3M lines of the shipped configuration, as files here.
std::vector<Tune> shippedtunes() {
    std::ifstream in(std::string(TUMBLOX_DATA_DIR) + "/tumblox.cfg");
    std::vector<Tune> out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string keyword, name;
        words >> keyword;
        if (keyword != "MOD" && keyword != "S3M") continue;
        while (std::getline(words >> std::ws, name, ',')) {
            name.erase(name.find_last_not_of(" \r") + 1);
            for (char &c : name)
                if (c == '\\') c = '/';
            out.push_back(
                {std::string(TUMBLOX_DATA_DIR) + "/" + name, keyword == "MOD" ? 'O' : 'S'});
        }
    }
    return out;
}

TEST(ShippedTunes, LoadInLittleMemoryAndLastOneToThreeMinutes) {
    const std::vector<Tune> tunes = shippedtunes();
    int mods = 0, s3ms = 0;
    for (const Tune &t : tunes) (t.type == 'O' ? mods : s3ms)++;
    EXPECT_GE(tunes.size(), 3u);
    EXPECT_GE(mods, 1);
    EXPECT_GE(s3ms, 1);

    for (const Tune &t : tunes) {
        // A round has above 500 000 bytes of the far heap free; a tune takes
        // at most a fifth of that.
        pc::set_heap_limit(100000);
        char err[256] = "";
        if (t.type == 'O') {
            MOD *m = LoadMod(t.path.c_str(), err);
            EXPECT_NE(m, nullptr) << t.path << ": " << err;
            FreeMod(m);
        } else {
            S3M *s = LoadS3M(t.path.c_str(), err);
            EXPECT_NE(s, nullptr) << t.path << ": " << err;
            FreeS3M(s);
        }
        pc::set_heap_limit(pc::default_heap_limit);

        const char *args[] = {"tumblox", "--headless", "--tune", t.path.c_str()};
        Parsed p = parse_args(4, args);
        ASSERT_EQ(p.error, "");
        setcommandtune(p.options.tune.c_str(), tunedefaultrate, false);
        testing::internal::CaptureStdout();
        EXPECT_EQ(headless::run(p.options, tunemain), 0) << t.path;
        const std::string out = testing::internal::GetCapturedStdout();
        const size_t at = out.find("Length: ");
        ASSERT_NE(at, std::string::npos) << out;
        const double seconds = std::stod(out.substr(at + 8));
        EXPECT_GE(seconds, 60) << t.path;
        EXPECT_LE(seconds, 180) << t.path;
        EXPECT_EQ(out.find("(stopped)"), std::string::npos) << t.path;
    }
}

} // namespace
