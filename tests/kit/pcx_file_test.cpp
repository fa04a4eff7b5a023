// pcxput and pcxmake: pictures between files and the screen.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/pcx.h"
#include "kit_fixture.h"
#include "pc/dosfile.h"

namespace {

// Saves parts of the screen with pcxmake, draws them back with pcxput, and checks the pixels, the
// return codes and the bytes on disk. Each test has its own file in the temporary folder, named
// after the test and removed both before and after it. Tests clear or refill the screen between
// saving and loading, so what they then find can only have come from the file. Damaged and
// hand-made files are written directly, and saved ones are read back through the codec.
class PcxFileTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        const auto *info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = testing::TempDir() + "kit_" + info->name() + ".pcx";
        // A file left by an interrupted run would otherwise be taken for this run's output.
        std::remove(path_.c_str());
    }
    void TearDown() override {
        std::remove(path_.c_str());
        KitTest::TearDown();
    }

    static std::vector<uint8_t> slurp(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void spit(const std::string &p, const std::vector<uint8_t> &bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // A picture with a distinct look at every position.
    static void draw_pattern(int x1, int y1, int x2, int y2) {
        // Mixes column bands, rows and a product term, so shifted or swapped coordinates change
        // the colours: (10, 20) gets 3 + 0 + 2 = 5 and (28, 24) gets 12 + 200 + 1 = 213.
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                drwpoint(SET, (x / 7) * 3 + (y % 5) * 50 + (x * y) % 11, x, y);
    }

    std::string path_;
};

TEST_F(PcxFileTest, WholeHiresScreenRoundTrips) {
    ASSERT_EQ(res1024(), 1);
    // maxx and maxy follow the current mode, so they are read only after the switch.
    draw_pattern(0, 0, maxx, maxy);
    std::vector<int> before;
    for (int y = 0; y <= maxy; ++y)
        for (int x = 0; x <= maxx; ++x) before.push_back(getpoint(x, y));
    ASSERT_EQ(pcxmake(0, 0, maxx, maxy, path_.c_str()), 1);
    fillpage(0);
    ASSERT_EQ(pcxput(SET, 0, 0, path_.c_str()), 1);
    std::vector<int> after;
    for (int y = 0; y <= maxy; ++y)
        for (int x = 0; x <= maxx; ++x) after.push_back(getpoint(x, y));
    EXPECT_EQ(after, before);
}

TEST_F(PcxFileTest, OddRectangleIsSavedWithItsSize) {
    draw_pattern(10, 20, 28, 24);
    ASSERT_EQ(pcxmake(28, 24, 10, 20, path_.c_str()), 1); // corners in any order
    const auto bytes = slurp(path_);
    pcx::Image im;
    ASSERT_TRUE(pcx::decode(bytes.data(), bytes.size(), im));
    EXPECT_EQ(im.width, 19);
    EXPECT_EQ(im.height, 5);
    EXPECT_EQ(im.pixels[0], getpoint(10, 20));
    // The decoded pixels leave out the pad byte that an odd width of 19 gets in the file, so the
    // last one is at index 94.
    EXPECT_EQ(im.pixels[19 * 5 - 1], getpoint(28, 24));
}

TEST_F(PcxFileTest, PutClipsToScreenAndViewAndHonoursXor) {
    fillpage(0);
    drwfillbox(SET, 6, 0, 0, 9, 9);
    ASSERT_EQ(pcxmake(0, 0, 9, 9, path_.c_str()), 1);
    fillpage(0);
    // Columns 4..9 of the picture land on x 0..5 and its rows 0..4 on y 595..599, 30 pixels. The
    // next put shows columns 0..4 of rows 8 and 9, 10 more.
    ASSERT_EQ(pcxput(SET, -4, 595, path_.c_str()), 1); // 6 x 5 visible
    ASSERT_EQ(pcxput(SET, 795, -8, path_.c_str()), 1); // 5 x 2
    EXPECT_EQ(count(6), 30 + 10);
    fillpage(0);
    setview(100, 100, 104, 102);
    // Positions are screen coordinates, not relative to the view: the picture spans 95..104 both
    // ways and covers the whole 5 x 3 view.
    ASSERT_EQ(pcxput(SET, 95, 95, path_.c_str()), 1);
    EXPECT_EQ(count(6), 15);
    setview(0, 0, maxx, maxy);
    // The 15 pixels already 6 become 6 ^ 6 = 0, while the other 85 become 0 ^ 6 = 6.
    ASSERT_EQ(pcxput(XOR, 100, 100, path_.c_str()), 1);
    EXPECT_EQ(count(6), 100 - 15);
}

TEST_F(PcxFileTest, BadFilesDrawNothing) {
    fillpage(3);
    EXPECT_EQ(pcxput(SET, 0, 0, (path_ + ".missing").c_str()), 0);
    pcx::Image im;
    im.width = im.height = 4;
    im.pixels.assign(16, 200);
    auto bytes = pcx::encode(im);
    bytes.pop_back(); // palette cut short
    spit(path_, bytes);
    EXPECT_EQ(pcxput(SET, 0, 0, path_.c_str()), 0);
    EXPECT_EQ(pcxput(SET, 0, 0, nullptr), 0);
    EXPECT_EQ(pcxput(SET, 0, 0, testing::TempDir().c_str()), 0); // a folder
    // Every pixel is still 3, so a bad file is refused before any of it is drawn.
    EXPECT_EQ(count(3), 800 * 600);
}

TEST_F(PcxFileTest, FailedSaveKeepsTheOldFile) {
    const std::vector<uint8_t> old{1, 2, 3};
    spit(path_, old);
    // The width would be 5001, and the codec already refuses 4097.
    EXPECT_EQ(pcxmake(0, 0, 5000, 10, path_.c_str()), 0); // too wide for a picture
    EXPECT_EQ(slurp(path_), old);
    EXPECT_EQ(pcxmake(0, 0, 5, 5, (testing::TempDir() + "no/such/dir/x.pcx").c_str()), 0);
    // A good save replaces it.
    ASSERT_EQ(pcxmake(0, 0, 5, 5, path_.c_str()), 1);
    EXPECT_NE(slurp(path_), old);
}

// A picture in the data folder under the user's, both named relative to
// the current directory: the DOS name is looked up once, not again as a
// name within the user's folder.
TEST_F(PcxFileTest, PictureOfTheLowerFolderWithRelativeFolders) {
    const std::string here = testing::TempDir() + "kit_layers";
    std::filesystem::remove_all(here);
    std::filesystem::create_directories(here + "/home");
    std::filesystem::create_directories(here + "/data");
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(here);
    ASSERT_EQ(res800(), 1);
    drwpoint(SET, 77, 0, 0);
    // With data as the only folder the save goes there; home is then put in front but stays empty,
    // so the load has to fall through to data. The load also spells the name in capitals, as DOS
    // names ignore case.
    pc::set_dosfolders({"data"});
    ASSERT_EQ(pcxmake(0, 0, 9, 9, "pic.pcx"), 1);
    pc::set_dosfolders({"home", "data"});
    fillpage(0);
    EXPECT_EQ(pcxput(SET, 0, 0, "PIC.PCX"), 1);
    EXPECT_EQ(getpoint(0, 0), 77);
    pc::set_dosfolders({""});
    // Leave the folder before deleting it, since some systems refuse to remove the current
    // directory.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(here);
}

} // namespace
