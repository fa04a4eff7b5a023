// Where the game finds its shipped files and keeps the user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "host/common/folders.h"

namespace {

namespace fs = std::filesystem;

// Lays out a scratch tree and checks which home and data folders common::choose_folders picks from
// it. SetUp makes three program folders: staged has tumblox.cfg beside the program, prefix/bin has
// it in ../share/tumblox, and bare has none. Each test fills a common::Place by position and
// compares both answers, and TearDown removes the tree.
class Folders : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's in place, so root can be set from pattern
        // only after the call.
        std::string pattern = testing::TempDir() + "folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "staged");
        std::ofstream(root / "staged/tumblox.cfg") << "";
        fs::create_directories(root / "prefix/bin");
        fs::create_directories(root / "prefix/share/tumblox");
        std::ofstream(root / "prefix/share/tumblox/tumblox.cfg") << "";
        fs::create_directories(root / "bare");
    }
    void TearDown() override {
        // Without owner write on staged, the tumblox.cfg inside it could not be deleted.
        fs::permissions(root / "staged", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    std::string at(const char *sub) const { return (root / sub).string(); }
    fs::path root;
};

TEST_F(Folders, StagedInstalledAndBare) {
    struct Case {
        const char *program;
        const char *xdg;
        const char *home;
        std::string want_home, want_data;
    };
    const std::string staged = at("staged"), shared = at("prefix/share/tumblox");
    // A relative xdg counts as unset, so home falls back to /u/.local/share/tumblox. With neither
    // xdg nor home, the shared folder serves as both.
    const Case cases[] = {
        {"staged", "/x/data", "/u", staged, staged},
        {"prefix/bin", "/x/data", "/u", "/x/data/tumblox", shared},
        {"prefix/bin", nullptr, "/u", "/u/.local/share/tumblox", shared},
        {"prefix/bin", "relative", "/u", "/u/.local/share/tumblox", shared},
        {"prefix/bin", nullptr, nullptr, shared, shared},
        {"bare", "/x/data", "/u", "", ""},
    };
    for (const Case &c : cases) {
        common::Place place{at(c.program), "", "", c.xdg, c.home};
        common::Folders f = common::choose_folders(place);
        EXPECT_EQ(f.home, c.want_home) << c.program << " " << (c.xdg ? c.xdg : "-");
        EXPECT_EQ(f.data, c.want_data) << c.program;
    }
}

TEST_F(Folders, ReadOnlyStagedFolderSendsWritesToTheUser) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    // Only write permission goes; tumblox.cfg can still be found, so data stays in staged.
    fs::permissions(root / "staged", fs::perms::owner_write, fs::perm_options::remove);
    common::Folders f = common::choose_folders({at("staged"), "", "", "/x", "/u"});
    EXPECT_EQ(f.home, "/x/tumblox");
    EXPECT_EQ(f.data, at("staged"));
}

TEST_F(Folders, OptionsOverrideEachLayer) {
    common::Folders f = common::choose_folders({at("staged"), "/h", "/d", "/x", "/u"});
    EXPECT_EQ(f.home, "/h");
    EXPECT_EQ(f.data, "/d");
    f = common::choose_folders({at("prefix/bin"), "/h", "", "/x", "/u"});
    EXPECT_EQ(f.home, "/h");
    EXPECT_EQ(f.data, at("prefix/share/tumblox"));
    // A data folder given by option also moves home out of staged, writable though it is, to
    // /x/tumblox.
    f = common::choose_folders({at("staged"), "", "/d", "/x", "/u"});
    EXPECT_EQ(f.home, "/x/tumblox");
    EXPECT_EQ(f.data, "/d");
}

} // namespace
