#include <gtest/gtest.h>

#include <filesystem>

#include "pc/dosfile.h"
#include "scratchdir.h"

namespace {

using DosPath = ScratchDir;

TEST_F(DosPath, BackslashesAndCase) {
    std::filesystem::create_directory("Tunes");
    writefile("Tunes/Song.MOD", "x");
    writefile("exact.s3m", "x");
    EXPECT_EQ(dospath("exact.s3m"), "exact.s3m");
    EXPECT_EQ(dospath("tunes\\song.mod"), "Tunes/Song.MOD");
    EXPECT_EQ(dospath("TUNES/SONG.mod"), "Tunes/Song.MOD");
    EXPECT_EQ(dospath("./tunes\\song.mod"), "./Tunes/Song.MOD");
    EXPECT_EQ(dospath("tunes\\missing.mod"), "Tunes/missing.mod");
    EXPECT_EQ(dospath("nowhere\\song.mod"), "nowhere/song.mod");
}

} // namespace
