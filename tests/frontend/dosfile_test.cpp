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

namespace {

// The user's folder "Home" over the shipped "Data", both made by the test.
class TwoLayers : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        std::filesystem::create_directory("Data");
        pc::set_dosfolders("Home", "Data");
    }
    void TearDown() override {
        pc::set_dosfolders("", "");
        ScratchDir::TearDown();
    }
};

TEST_F(TwoLayers, ReadsFallThroughToTheDataAndWritesStayWithTheUser) {
    writefile("Data/Players.CFG", "shipped");
    writefile("Data/tumblox.cfg", "shipped");
    EXPECT_EQ(dospath("players.cfg"), "Data/Players.CFG");
    EXPECT_EQ(dospath("missing.dat"), "Home/missing.dat");
    EXPECT_FALSE(std::filesystem::exists("Home"));

    // The first write makes the user's folder; from then on it is read.
    const std::string target = doswritepath("PLAYERS.CFG");
    EXPECT_EQ(target, "Home/PLAYERS.CFG");
    ASSERT_TRUE(replacefile(target, "mine", 4));
    EXPECT_EQ(dospath("players.cfg"), "Home/PLAYERS.CFG");
    EXPECT_EQ(readfile("Data/Players.CFG"), "shipped");
    EXPECT_EQ(dospath("tumblox.cfg"), "Data/tumblox.cfg");
    // Absolute names are the host's own.
    EXPECT_EQ(dospath("/nowhere/x"), "/nowhere/x");
    EXPECT_EQ(doswritepath("/nowhere/x"), "/nowhere/x");
}

TEST_F(TwoLayers, OneFolderForBothIsInPlace) {
    pc::set_dosfolders("Data", "Data");
    writefile("Data/hiscores.dat", "x");
    EXPECT_EQ(dospath("HISCORES.DAT"), "Data/hiscores.dat");
    EXPECT_EQ(doswritepath("HISCORES.DAT"), "Data/hiscores.dat");
    EXPECT_EQ(doswritepath("new.txt"), "Data/new.txt");
}

} // namespace
