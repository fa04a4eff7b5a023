#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/random.h"
#include "engine/records.h"
#include "engine/score.h"
#include "frontend/config.h"
#include "frontend/hiscore.h"
#include "frontend/setup.h"
#include "io/kbd.h"
#include "io/screenfont.h"
#include "kit/kit.h"
#include "pc/dosfile.h"
#include "pc/machine.h"
#include "scratchdir.h"

namespace {

std::vector<std::pair<std::string, int32_t>> entries(HISCORE *hs) {
    std::vector<std::pair<std::string, int32_t>> out;
    for (; hs; hs = hs->next) out.emplace_back(hs->name, hs->score);
    return out;
}

void freelist(HISCORE *&hs) {
    while (hs) {
        HISCORE *next = hs->next;
        freescore(hs);
        hs = next;
    }
}

class HiScores : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        pc::reset();
        resetrecords();
        resetconfig();
        resetscores();
    }
    void TearDown() override {
        pc::set_dosfolders({""});
        scoresnotsaved = nullptr;
        freelist(list);
        freelist(scores);
        for (PLAYER *&p : person) {
            delete p;
            p = nullptr;
        }
        ScratchDir::TearDown();
    }
    HISCORE *list = nullptr;
};

TEST_F(HiScores, InsertKeepsOrderAndPutsTiesAfter) {
    EXPECT_EQ(insertscore(&list, newscore("a", 500, 1)), 1);
    EXPECT_EQ(insertscore(&list, newscore("b", 900, 2)), 1);
    EXPECT_EQ(insertscore(&list, newscore("c", 900, 3)), 2);
    EXPECT_EQ(insertscore(&list, newscore("d", 100, 4)), 4);
    using E = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(entries(list), (E{{"b", 900}, {"c", 900}, {"a", 500}, {"d", 100}}));
}

TEST_F(HiScores, OnlyAHundredPlaces) {
    for (int i = 0; i < 100; i++) ASSERT_EQ(insertscore(&list, newscore("x", 1000 - i, 0)), i + 1);
    EXPECT_EQ(insertscore(&list, newscore("late", 901, 0)), 101);
    EXPECT_EQ(insertscore(&list, newscore("tie", 1000, 0)), 2);
    EXPECT_EQ(entries(list).size(), 101u);
}

TEST_F(HiScores, HashIsFixedAndSensitive) {
    uint32_t h = hihash("Ann", 1234, 12, 77);
    EXPECT_EQ(h, hihash("Ann", 1234, 12, 77));
    EXPECT_NE(h, hihash("Anm", 1234, 12, 77));
    EXPECT_NE(h, hihash("Ann", 1235, 12, 77));
    EXPECT_NE(h, hihash("Ann", 1234, 13, 77));
    EXPECT_NE(h, hihash("Ann", 1234, 12, 78));
    EXPECT_NE(hihash(nullptr, 5, 5, 5), hihash("", 5, 5, 6));
}

// A table written by the game as it stands (hiscores.dat beside this
// test) reads back whole: the check values of stored files never change.
TEST_F(HiScores, StoredTableReadsBackWhole) {
    std::filesystem::copy_file(std::filesystem::path(TUMBLOX_TEST_DIR) / "hiscores.dat",
                               "hiscores.dat");
    HISCORE *hs = readscores();
    std::vector<std::tuple<std::string, int32_t, int16_t>> read;
    for (HISCORE *e = hs; e; e = e->next) read.emplace_back(e->name, e->score, e->rows);
    freelist(hs);
    EXPECT_EQ(read, (std::vector<std::tuple<std::string, int32_t, int16_t>>{
                        {"A long name 12345", 2147483647, 32767},
                        {"Ann", 123456, 78},
                        {"Bob", 5000, -3},
                        {"Zed", 0, 0},
                        {"Neg", -5, -32768},
                    }));
}

TEST_F(HiScores, WriteAndReadBack) {
    for (int i = 0; i < 120; i++)
        insertscore(&list,
                    newscore(("p" + std::to_string(i)).c_str(), 5000 - i, static_cast<int16_t>(i)));
    writescores(list);
    HISCORE *back = readscores();
    auto read = entries(back);
    freelist(back);
    ASSERT_EQ(read.size(), 100u);
    EXPECT_EQ(read.front(), (std::pair<std::string, int32_t>{"p0", 5000}));
    EXPECT_EQ(read.back(), (std::pair<std::string, int32_t>{"p99", 4901}));
}

// Files the game never writes, of records whose check values hold: the
// table read is one a file can keep and read back the same.
TEST_F(HiScores, TablesNoFileKeeps) {
    const auto found = std::filesystem::path(TUMBLOX_TEST_DIR) / "found";
    // 101 records from the lowest score up: the lowest drops out.
    std::filesystem::copy_file(found / "hiscores-101-records.dat", "hiscores.dat");
    list = readscores();
    auto read = entries(list);
    ASSERT_EQ(read.size(), 100u);
    EXPECT_EQ(read.front(), (std::pair<std::string, int32_t>{"p100", 100}));
    EXPECT_EQ(read.back(), (std::pair<std::string, int32_t>{"p1", 1}));
    freelist(list);

    // A name of 255 characters without its zero byte: its length byte
    // counts the zero, so the name is one shorter and the check fails.
    std::filesystem::copy_file(found / "hiscores-unterminated-name.dat", "hiscores.dat",
                               std::filesystem::copy_options::overwrite_existing);
    list = readscores();
    EXPECT_EQ(entries(list), (std::vector<std::pair<std::string, int32_t>>{{"Glork", 0}}));
}

TEST_F(HiScores, MissingOrDamagedFiles) {
    HISCORE *hs = readscores();
    EXPECT_EQ(entries(hs), (std::vector<std::pair<std::string, int32_t>>{{"Glork", 0}}));
    freelist(hs);

    insertscore(&list, newscore("first", 300, 1));
    insertscore(&list, newscore("second", 200, 2));
    insertscore(&list, newscore("third", 100, 3));
    writescores(list);
    std::string file = readfile("hiscores.dat");
    ASSERT_EQ(file.size(), 3 * 13u + 6 + 7 + 6);

    // One changed byte in the second record's score drops that record only.
    std::string edited = file;
    edited[19 + 8] ^= 1;
    writefile("hiscores.dat", edited);
    hs = readscores();
    EXPECT_EQ(entries(hs),
              (std::vector<std::pair<std::string, int32_t>>{{"first", 300}, {"third", 100}}));
    freelist(hs);

    // A truncated file keeps the records before the damage.
    for (std::size_t cut : {file.size() - 1, std::size_t{25}, std::size_t{1}}) {
        writefile("hiscores.dat", file.substr(0, cut));
        hs = readscores();
        EXPECT_EQ(entries(hs).front().first, cut > 19 ? "first" : "Glork") << cut;
        freelist(hs);
    }

    writefile("hiscores.dat", "");
    hs = readscores();
    EXPECT_EQ(entries(hs).front().first, "Glork");
    freelist(hs);

    writefile("hiscores.dat", garbage(7, 30000));
    hs = readscores();
    EXPECT_FALSE(entries(hs).empty());
    freelist(hs);
}

// A round's end in test mode: who enters the table, totals, the victor.
class RoundEnd : public HiScores {
  protected:
    void SetUp() override {
        HiScores::SetUp();
        slowcomputer = 0;
        startkeyboard();
    }
    void TearDown() override {
        stopkeyboard();
        HiScores::TearDown();
    }
    // Presses Q a few virtual seconds from now, after any waits of the box.
    static void pressqlater() {
        pc::schedule(pc::now() + 5 * uint64_t{pc::pit_hz}, [] {
            pc::feed_keyboard(0x10);
            pc::feed_keyboard(0x90);
        });
    }
    PLAYER *add(int slot, char type, int32_t score, const char *name) {
        delete person[slot];
        auto *p = new PLAYER{};
        std::strcpy(p->name, name);
        p->controltype = type;
        setscore(p, 0); // the round start's reset
        p->lastscore = 0;
        p->tainted = 0;
        addtoscore(p, score);
        p->rows = 3;
        person[slot] = p;
        return p;
    }
};

TEST_F(RoundEnd, WhoEntersTheTable) {
    stressmode = 1;
    slowcomputer = 1;
    scores = newscore("Glork", 0, 0);
    PLAYER *human = add(0, control_human, 700, "Hu");
    PLAYER *robot = add(1, control_computer, 900, "Robo");
    PLAYER *cheat = add(2, control_human, 800, "Cheat");
    cheat->tainted = 1;
    PLAYER *second = add(3, control_human, 700, "Two");
    robot->win = 1;
    endround();
    using E = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(entries(scores), (E{{"Hu", 700}, {"Two", 700}, {"Glork", 0}}));
    EXPECT_EQ(human->dummtdata[5], 1);
    EXPECT_EQ(second->dummtdata[5], 2);
    EXPECT_EQ(robot->dummtdata[5], 0);
    EXPECT_EQ(robot->wins, 1);
    EXPECT_EQ(human->tscore, 700);
    EXPECT_EQ(human->trows, 3);
    // Saved, but with a slow computer no first-place record is written.
    EXPECT_FALSE(readfile("hiscores.dat").empty());
    EXPECT_TRUE(readfile("webscore.txt").empty());

    highscoreson = 0;
    endround();
    EXPECT_EQ(entries(scores).size(), 3u);
    EXPECT_EQ(human->tscore, 1400);
}

TEST_F(RoundEnd, FirstPlaceWritesTheWebScore) {
    stressmode = 1;
    scores = newscore("Glork", 0, 0);
    add(0, control_human, 4321, "Ace")->rows = 70000;
    pressqlater();
    endround();
    std::string web = readfile("webscore.txt");
    EXPECT_EQ(web.rfind("High Score information.\nEnter this at ", 0), 0u);
    EXPECT_NE(web.find("\nScore: 4321\nRows: 70000\nValidation code: "), std::string::npos);
}

// Places are those after all of the round's entries: one first place,
// one first-place box, one web score.
TEST_F(RoundEnd, HumansWhoRankInOneRoundGetTheirFinalPlaces) {
    stressmode = 1;
    const struct Case {
        std::vector<int32_t> humans; // slot by slot
        int32_t top;                 // the table's first place before
        std::vector<int> places;
        int32_t webscore; // 0: none written
    } cases[] = {
        {{500, 900}, 0, {2, 1}, 900},          {{900, 500}, 0, {1, 2}, 900},
        {{300, 600, 900}, 0, {3, 2, 1}, 900},  {{600, 900, 300}, 0, {2, 1, 3}, 900},
        {{300, 600, 900}, 1000, {4, 3, 2}, 0}, {{700, 700}, 0, {1, 2}, 700},
    };
    for (const Case &c : cases) {
        freelist(scores);
        scores = newscore("Top", c.top, 0);
        std::remove("webscore.txt");
        for (PLAYER *&p : person) {
            delete p;
            p = nullptr;
        }
        for (std::size_t i = 0; i < c.humans.size(); i++)
            add(static_cast<int>(i), control_human, c.humans[i], "H");
        // Keys for every box there may be.
        for (int i = 1; i <= 4; i++)
            pc::schedule(pc::now() + 5 * i * uint64_t{pc::pit_hz}, [] {
                pc::feed_keyboard(0x39);
                pc::feed_keyboard(0xB9);
            });
        endround();
        std::vector<int> places;
        for (std::size_t i = 0; i < c.humans.size(); i++) places.push_back(person[i]->dummtdata[5]);
        EXPECT_EQ(places, c.places) << c.humans.size() << " humans from " << c.humans[0];
        std::string web = readfile("webscore.txt");
        if (c.webscore) {
            EXPECT_NE(web.find("\nScore: " + std::to_string(c.webscore) + "\n"), std::string::npos)
                << web;
        } else {
            EXPECT_EQ(web, "");
        }
    }
}

// The box, centred and as tall as its lines: the round, the victor, each
// player's round and totals, then who entered the table at which place.
TEST_F(RoundEnd, TheBoxListsTheRoundThenTheEntries) {
    stressmode = 1;
    slowcomputer = 1; // no first-place box over it
    ASSERT_EQ(res800(), 1);
    screenfont::install();
    scores = newscore("Glork", 0, 0);
    currentround = 2;
    add(0, control_human, 700, "Hu");
    PLAYER *robot = add(2, control_computer, 900, "Robo");
    robot->win = 1;
    robot->tscore = 100;
    endround();
    const int lines = 8 + 2 + 1 + 1;
    // The text starts 10 in from the box's corner; glyphs are read two rows
    // below where they were printed.
    const int x = (maxx - 600) / 2 + 10, y = (maxy - 20 * lines) / 2 + 10 + 2;
    const struct Line {
        int dx, dy, colour;
        std::string text;
    } shown[] = {
        {0, 0, 226, "END OF ROUND 2 out of 5."},
        {0, 20, 35, "The victor is: Robo"},
        {450, 50, 226, "TOTAL WINS"},
        {10, 70, 210, "Hu"},
        {150, 70, 210, "700 (700)"},
        {10, 86, 210, "Robo"},
        {150, 86, 210, "900 (1000)"},
        {300, 86, 210, "3 (3)"},
        {490, 86, 210, "1"},
        {0, 122, 35, "PLAYERS WITH HIGH SCORES"},
        {10, 142, 231, "Hu"},
        {150, 142, 210, "(position 1)"},
    };
    for (const Line &l : shown) {
        EXPECT_EQ(screenfont::read(x + l.dx, y + l.dy, static_cast<int>(l.text.size()), l.colour),
                  l.text);
    }
    EXPECT_EQ(getpoint(x, y + 158), 6); // nothing under the last entry
}

TEST_F(RoundEnd, StressModeTwoEndsTheGame) {
    stressmode = 2;
    scores = newscore("Glork", 0, 0);
    totalrounds = 5;
    currentround = 2;
    add(0, control_computer, 1, "Bot");
    endround();
    EXPECT_EQ(currentround, 5);
    EXPECT_EQ(stressmode, 1);
}

using Table = std::vector<std::pair<std::string, int32_t>>;

// The high-score file as another game saves it.
void savedelsewhere(const Table &table) {
    HISCORE *list = nullptr;
    for (const auto &[name, score] : table) insertscore(&list, newscore(name.c_str(), score, 0));
    ASSERT_TRUE(writescores(list));
    freelist(list);
}

Table savedtable() {
    HISCORE *hs = readscores();
    Table table = entries(hs);
    freelist(hs);
    return table;
}

// Each save inserts the entries entered since the last one into the file
// as it is now, by the table's rules (a tie after the entries already
// there); the game's own table is what it entered, so its course does not
// hang on other games.
TEST_F(RoundEnd, EntriesOtherGamesSavedMeanwhileStay) {
    stressmode = 1;
    slowcomputer = 1;
    savedelsewhere({{"A", 500}});
    scores = readscores();
    savedelsewhere({{"B", 700}, {"E", 600}, {"A", 500}, {"C", 100}});
    add(0, control_human, 600, "Hu");
    endround();
    EXPECT_EQ(savedtable(), (Table{{"B", 700}, {"E", 600}, {"Hu", 600}, {"A", 500}, {"C", 100}}));
    EXPECT_EQ(entries(scores), (Table{{"Hu", 600}, {"A", 500}}));
    EXPECT_EQ(unsavedscores, "");

    // The next round's save adds only its own entry to what is there now.
    Table now = savedtable();
    now.insert(now.begin(), {"D", 900});
    savedelsewhere(now);
    add(0, control_human, 300, "Hu");
    endround();
    EXPECT_EQ(
        savedtable(),
        (Table{
            {"D", 900}, {"B", 700}, {"E", 600}, {"Hu", 600}, {"A", 500}, {"Hu", 300}, {"C", 100}}));
}

// The salts of a file's records, in turn.
std::vector<int> filesalts(const std::string &file) {
    std::vector<int> salts;
    for (std::size_t at = 0; at < file.size();) {
        at += 1 + static_cast<uint8_t>(file[at]) + 6; // length, name, score, rows
        salts.push_back(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8);
        at += 2 + 4; // salt, check
    }
    return salts;
}

// With no other game, a save writes what writing the game's own table
// writes, each record salted with the next random number: with no file,
// and with a full one whose last entry the round pushes out.
TEST_F(RoundEnd, AGameAloneWritesWhatItsTableWrites) {
    stressmode = 1;
    slowcomputer = 1;
    const auto full = std::filesystem::path(TUMBLOX_TEST_DIR) / "found/hiscores-101-records.dat";
    for (bool withfile : {false, true}) {
        SCOPED_TRACE(withfile);
        std::filesystem::remove("hiscores.dat");
        if (withfile) std::filesystem::copy_file(full, "hiscores.dat");
        freelist(scores);
        scores = readscores();
        add(0, control_human, 150, "Hu");
        seedrandom(9);
        endround();
        const std::string saved = readfile("hiscores.dat");
        const int nextdraw = randint(65534);
        seedrandom(9);
        std::vector<int> draws(withfile ? 100 : 2);
        for (int &d : draws) d = randint(65534);
        EXPECT_EQ(filesalts(saved), draws);
        seedrandom(9);
        ASSERT_TRUE(writescores(scores));
        EXPECT_EQ(readfile("hiscores.dat"), saved);
        EXPECT_EQ(randint(65534), nextdraw);
    }
}

// Whether a lock request on `path` is waiting: Linux lists it in
// /proc/locks, marked "->", with the file's inode.
bool lockwaitedfor(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos)
            return true;
    return false;
}

// While another game holds the file's lock, a save waits for it, then
// reads what that game wrote.
TEST_F(RoundEnd, ASaveWaitsForTheFilesLock) {
    stressmode = 1;
    slowcomputer = 1;
    scores = newscore("Glork", 0, 0);
    add(0, control_human, 700, "Hu");
    std::thread round;
    {
        DosLock other("hiscores.dat");
        ASSERT_TRUE(other.held());
        round = std::thread(endround);
        bool waited = false;
        for (int ms = 0; ms < 10000 && !(waited = lockwaitedfor(".hiscores.dat.lock")); ms++)
            usleep(1000);
        EXPECT_TRUE(waited);
        savedelsewhere({{"Other", 900}, {"Glork", 0}});
    }
    round.join();
    EXPECT_EQ(savedtable(), (Table{{"Other", 900}, {"Hu", 700}, {"Glork", 0}}));
}

std::string toldfolder;
int told = 0;
void tell(const char *folder) {
    toldfolder = folder;
    told++;
}

// A round whose scores cannot be saved says so with the folder, each time
// (the host says it once); its entries wait for a save that works, which
// clears the failure. A web score that cannot be saved is a failure too.
TEST_F(RoundEnd, ScoresThatCannotBeSavedAreToldAndWait) {
    stressmode = 1;
    slowcomputer = 1;
    scoresnotsaved = tell;
    told = 0;
    writefile("plain", "a file, not a folder");
    const std::string home = (std::filesystem::current_path() / "plain/home").string();
    pc::set_dosfolders({"plain/home"});
    scores = newscore("Glork", 0, 0);
    add(0, control_human, 700, "Hu");
    endround();
    add(0, control_human, 800, "Hu");
    endround();
    EXPECT_EQ(told, 2);
    EXPECT_EQ(toldfolder, home);
    EXPECT_EQ(unsavedscores, home);

    pc::set_dosfolders({"home"});
    add(0, control_human, 100, "Hu");
    endround();
    EXPECT_EQ(told, 2);
    EXPECT_EQ(unsavedscores, "");
    pc::set_dosfolders({""});
    std::filesystem::rename("home/hiscores.dat", "hiscores.dat");
    EXPECT_EQ(savedtable(), (Table{{"Hu", 800}, {"Hu", 700}, {"Hu", 100}, {"Glork", 0}}));

    // The table is saved, the first place's web score is not.
    slowcomputer = 0;
    std::filesystem::create_directory("webscore.txt");
    pressqlater();
    add(0, control_human, 5000, "Hu");
    endround();
    EXPECT_EQ(told, 3);
    EXPECT_EQ(unsavedscores, std::filesystem::current_path().string());
    EXPECT_EQ(savedtable().front(), (std::pair<std::string, int32_t>{"Hu", 5000}));
}

} // namespace
