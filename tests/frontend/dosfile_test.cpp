/*
 * Checks how DOS-style names become host paths, how a name can be served from memory, and how a
 * file is replaced whole. The tests use real files in a scratch folder and compare paths,
 * contents, permissions and folder listings. Served names and the list of folder layers are
 * global, so whatever sets them also puts them back. With layers, a read takes the first folder
 * that has the name, while doswritepath() gives a path in the top one, which is then handed to
 * replacefile().
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dosfile.h"
#include "scratchdir.h"

namespace {

using DosPath = ScratchDir;

TEST_F(DosPath, BackslashesAndCase) {
    std::filesystem::create_directory("Tunes");
    writefile("Tunes/Song.MOD", "x");
    writefile("exact.s3m", "x");
    EXPECT_EQ(dospath("exact.s3m"), "exact.s3m");
    // Each part of the path is matched by itself without regard to case, and the result takes the
    // spelling found on disk. A missing part keeps the spelling asked for, so tunes\missing.mod
    // becomes Tunes/missing.mod.
    EXPECT_EQ(dospath("tunes\\song.mod"), "Tunes/Song.MOD");
    EXPECT_EQ(dospath("TUNES/SONG.mod"), "Tunes/Song.MOD");
    EXPECT_EQ(dospath("./tunes\\song.mod"), "./Tunes/Song.MOD");
    EXPECT_EQ(dospath("tunes\\missing.mod"), "Tunes/missing.mod");
    EXPECT_EQ(dospath("nowhere\\song.mod"), "nowhere/song.mod");
}

using MemoryFile = ScratchDir;

// Closes f at the end, so the caller must not use it again.
std::string readall(std::FILE *f) {
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

// A served name is read from and written to memory, in any case, while
// other names and the disk stay as they are; unserved, it is on disk again.
TEST_F(MemoryFile, ServedNamesLiveInMemoryOnly) {
    writefile("hiscores.dat", "on disk");
    // The length of 9 is given because a plain C string would end at the zero byte after two
    // characters.
    std::string contents("in\0memory", 9);
    pc::serve_from_memory("hiscores.dat", &contents);
    std::FILE *f = dosopen("HISCORES.DAT", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), std::string("in\0memory", 9));

    ASSERT_TRUE(doswrite("hiscores.dat", "new", 3));
    EXPECT_EQ(contents, "new");
    EXPECT_EQ(readfile("hiscores.dat"), "on disk");
    // The string itself is the file, so emptying it here changes what the next open reads. An
    // empty string still opens as an empty file and does not fall back to the disk.
    contents.clear();
    f = dosopen("hiscores.dat", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "");

    EXPECT_EQ(dosopen("players.cfg", "r"), nullptr);
    ASSERT_TRUE(doswrite("players.cfg", "disk", 4));
    EXPECT_EQ(readfile("players.cfg"), "disk");

    // A null pointer ends the serving, and the name is matched in any case here too.
    pc::serve_from_memory("HiScores.dat", nullptr);
    f = dosopen("hiscores.dat", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "on disk");
}

using ReplaceFile = ScratchDir;

std::vector<std::string> folder(const std::string &path) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(path))
        names.push_back(e.path().filename().string());
    // The iterator gives names in no set order, so they are sorted for comparing.
    std::sort(names.begin(), names.end());
    return names;
}

bool save(const std::string &name, const std::string &text) {
    return replacefile(name, text.data(), text.size());
}

TEST_F(ReplaceFile, WritesWholeKeepsModeAndLeavesNothingBehind) {
    ASSERT_TRUE(save("new.cfg", "one"));
    EXPECT_EQ(readfile("new.cfg"), "one");
    // umask() tells the old mask only by setting a new one, so it is set to 0 and put back at
    // once. With a mask of 022, a new file comes out as 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(std::filesystem::status("new.cfg").permissions(),
              static_cast<std::filesystem::perms>(0666 & ~mask));

    chmod("new.cfg", 0640);
    ASSERT_TRUE(save("new.cfg", "two"));
    EXPECT_EQ(readfile("new.cfg"), "two");
    EXPECT_EQ(std::filesystem::status("new.cfg").permissions(),
              static_cast<std::filesystem::perms>(0640));
    EXPECT_EQ(folder("."), std::vector<std::string>{"new.cfg"});

    EXPECT_FALSE(save("nowhere/new.cfg", "x"));
}

// Another copy of the game may be writing beside us: its temporary file
// is not ours to touch.
TEST_F(ReplaceFile, TemporaryFileIsUniqueToTheSave) {
    writefile("players.cfg.tmp", "another writer's half");
    writefile(".tumblox-000000", "another writer's half");
    ASSERT_TRUE(save("players.cfg", "whole\n"));
    EXPECT_EQ(readfile("players.cfg"), "whole\n");
    EXPECT_EQ(readfile("players.cfg.tmp"), "another writer's half");
    EXPECT_EQ(readfile(".tumblox-000000"), "another writer's half");
    // The two foreign files and players.cfg; a leftover temporary file would make four.
    EXPECT_EQ(folder(".").size(), 3u);
}

TEST_F(ReplaceFile, ReadOnlyFileIsLeftAlone) {
    writefile("hiscores.dat", "old");
    // Renaming over a file needs write permission on the folder alone, so the file's own mode has
    // to be what refuses the save.
    chmod("hiscores.dat", 0444);
    EXPECT_FALSE(save("hiscores.dat", "new"));
    EXPECT_EQ(readfile("hiscores.dat"), "old");
    EXPECT_EQ(folder("."), std::vector<std::string>{"hiscores.dat"});
}

// A link is followed, also to a file not made yet, and stays a link.
TEST_F(ReplaceFile, SymbolicLinkTargetIsReplaced) {
    std::filesystem::create_directory("real");
    writefile("real/title.pcx", "old");
    std::filesystem::create_symlink("real/title.pcx", "title.pcx");
    std::filesystem::create_symlink("title.pcx", "chain.pcx");
    std::filesystem::create_symlink("real/later.cfg", "later.cfg");
    ASSERT_TRUE(save("chain.pcx", "new"));
    ASSERT_TRUE(save("later.cfg", "made"));
    EXPECT_TRUE(std::filesystem::is_symlink("title.pcx"));
    EXPECT_TRUE(std::filesystem::is_symlink("chain.pcx"));
    EXPECT_TRUE(std::filesystem::is_symlink("later.cfg"));
    EXPECT_EQ(readfile("real/title.pcx"), "new");
    EXPECT_EQ(readfile("real/later.cfg"), "made");
    EXPECT_EQ(folder("real"), (std::vector<std::string>{"later.cfg", "title.pcx"}));
}

} // namespace

namespace {

// The user's folder "Home" over the shipped "Data", both made by the test.
class TwoLayers : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        std::filesystem::create_directory("Data");
        pc::set_dosfolders({"Home", "Data"});
    }
    void TearDown() override {
        pc::set_dosfolders({""});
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
    // replacefile() fails in a folder that does not exist, so Home has to be there by now.
    ASSERT_TRUE(replacefile(target, "mine", 4));
    EXPECT_EQ(dospath("players.cfg"), "Home/PLAYERS.CFG");
    EXPECT_EQ(readfile("Data/Players.CFG"), "shipped");
    // Layers are searched name by name: Home now exists but has no tumblox.cfg, so Data still
    // supplies it.
    EXPECT_EQ(dospath("tumblox.cfg"), "Data/tumblox.cfg");
    // Absolute names are the host's own.
    EXPECT_EQ(dospath("/nowhere/x"), "/nowhere/x");
    EXPECT_EQ(doswritepath("/nowhere/x"), "/nowhere/x");
}

TEST_F(TwoLayers, OneFolderForBothIsInPlace) {
    pc::set_dosfolders({"Data", "Data"});
    writefile("Data/hiscores.dat", "x");
    EXPECT_EQ(dospath("HISCORES.DAT"), "Data/hiscores.dat");
    // The top folder already has this name in lower case, so the write goes to that file instead
    // of a second one spelled in capitals.
    EXPECT_EQ(doswritepath("HISCORES.DAT"), "Data/hiscores.dat");
    EXPECT_EQ(doswritepath("new.txt"), "Data/new.txt");
}

// A replay's folder over the user's over the data: each name from the
// first layer that has it, a hidden one from the top only, every write to
// the top.
TEST_F(TwoLayers, ThreeLayersWithHiddenNames) {
    std::filesystem::create_directory("Top");
    std::filesystem::create_directories("Home/Tunes");
    writefile("Home/Tunes/mine.mod", "user's tune");
    writefile("Home/players.cfg", "user's roster");
    writefile("Home/tumblox.cfg", "user's settings");
    writefile("Data/Hiscores.dat", "shipped scores");
    writefile("Data/res800.pcx", "sheet");
    writefile("Top/tumblox.cfg", "recorded settings");
    // The second list holds the hidden names. Home/players.cfg and Data/Hiscores.dat exist, yet
    // both names resolve into Top, in the spelling asked for because Top has neither.
    pc::set_dosfolders({"Top", "Home", "Data"}, {"players.cfg", "hiscores.dat"});
    EXPECT_EQ(dospath("TUMBLOX.CFG"), "Top/tumblox.cfg");
    EXPECT_EQ(dospath("tunes\\MINE.MOD"), "Home/Tunes/mine.mod");
    EXPECT_EQ(dospath("res800.pcx"), "Data/res800.pcx");
    EXPECT_EQ(dospath("Players.Cfg"), "Top/Players.Cfg");
    EXPECT_EQ(dospath("HISCORES.DAT"), "Top/HISCORES.DAT");
    // Top has no such folder, so the path keeps the spelling asked for and does not take over
    // Home's Tunes.
    EXPECT_EQ(doswritepath("tunes\\mine.mod"), "Top/tunes/mine.mod");
    ASSERT_TRUE(replacefile(doswritepath("hiscores.dat"), "new", 3));
    EXPECT_EQ(dospath("hiscores.dat"), "Top/hiscores.dat");
    EXPECT_EQ(readfile("Data/Hiscores.dat"), "shipped scores");
}

} // namespace
