// The command line's tune player: options, a whole song rendered headless,
// and the loader's message for a file that does not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/modfile.h"
#include "audio/s3mfile.h"
#include "frontend/tune.h"
#include "host/headless/run.h"

namespace {

headless::Parsed parse(std::vector<const char *> args) {
    args.insert(args.begin(), "tumblox");
    return headless::parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(TuneCommand, Options) {
    headless::Parsed p = parse({"--tune", "song.mod", "--rate", "11025"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.tune, "song.mod");
    EXPECT_EQ(p.options.rate, 11025);
    EXPECT_FALSE(parse({"--tune", "song.mod"}).options.rate.has_value());
    for (const char *rate : {"3999", "45001", "x"})
        EXPECT_NE(parse({"--tune", "a.mod", "--rate", rate}).error, "") << rate;
    EXPECT_NE(parse({"--rate", "22000"}).error, "") << "a rate without a tune";
    EXPECT_NE(parse({"--tune"}).error, "");
    // A file in the shell's folder is named by its whole path; any other
    // name is left for the game's folders.
    std::ofstream("here.mod") << "x";
    EXPECT_EQ(parse({"--tune", "here.mod"}).options.tune,
              (std::filesystem::current_path() / "here.mod").string());
    std::filesystem::remove("here.mod");
    EXPECT_EQ(parse({"--tune", "tunes\\duel.mod"}).options.tune, "tunes\\duel.mod");
}

// Runs the tune player on `path`; returns its exit code and output.
std::pair<int, std::string> playtune(const std::string &path, const char *rate = nullptr) {
    std::vector<const char *> args{"--headless", "--tune", path.c_str()};
    if (rate) args.insert(args.end(), {"--rate", rate});
    headless::Parsed p = parse(args);
    EXPECT_EQ(p.error, "");
    tunefile = p.options.tune.c_str();
    tunerate = p.options.rate.value_or(22000);
    testing::internal::CaptureStdout();
    const int code = headless::run(p.options, tunemain);
    return {code, testing::internal::GetCapturedStdout()};
}

TEST(TuneCommand, PrintsTheSongsLength) {
    modfile::Module m;
    modfile::Sample s;
    s.data.assign(1000, 50);
    s.looplen = 1000;
    m.samples = {s};
    m.order = {0, 0};
    m.note(0, 0, 0, 1, 428);
    m.title = "Two patterns";
    const std::string path = modfile::save(m.bytes(), "tune.mod");
    // 128 rows of 6 ticks, a tick being the card's rate / 50 samples.
    struct Case {
        const char *rate;
        const char *length;
    } cases[] = {{nullptr, "Length: 15.345 seconds"}, // 22222 Hz, 444-sample ticks
                 {"11025", "Length: 15.345 seconds"}, // 11111 Hz, 222
                 {"8000", "Length: 15.360 seconds"}}; // 8000 Hz, 160
    for (const Case &c : cases) {
        auto [code, out] = playtune(path, c.rate);
        EXPECT_EQ(code, 0);
        EXPECT_NE(out.find("Two patterns"), std::string::npos) << out;
        EXPECT_NE(out.find(c.length), std::string::npos) << out;
        EXPECT_NE(out.find("Order   1/2    Row"), std::string::npos) << out;
    }
}

TEST(TuneCommand, FilesThatDoNotLoad) {
    modfile::Module m;
    m.sig = "WHAT";
    auto [code, out] = playtune(modfile::save(m.bytes(), "what.mod"));
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("Unrecognized MOD signature: 'WHAT'"), std::string::npos) << out;

    // Bigger than the game's memory.
    modfile::Module big;
    for (int i = 0; i < 31; i++) big.samples.push_back({std::vector<int8_t>(40000, 1)});
    auto [bigcode, bigout] = playtune(modfile::save(big.bytes(), "big.mod"));
    EXPECT_EQ(bigcode, 1);
    EXPECT_NE(bigout.find("Out of memory"), std::string::npos) << bigout;
}

TEST(TuneCommand, S3MFilesByTheirExtension) {
    s3mfile::Module m;
    m.title = "Two S3M patterns";
    m.instruments = {s3mfile::flat(1000)};
    m.order = {0, 0};
    m.note(0, 0, 0, s3mfile::note(4, 0), 1);
    // 128 rows of 6 ticks at tempo 125: 15.36 s at any rate.
    for (const char *name : {"tune.s3m", "TUNE.S3M"}) {
        auto [code, out] = playtune(modfile::save(m.bytes(), name));
        EXPECT_EQ(code, 0);
        EXPECT_NE(out.find("Two S3M patterns"), std::string::npos) << out;
        EXPECT_NE(out.find("Length: 15.360 seconds"), std::string::npos) << out;
        EXPECT_NE(out.find("Order   1/2    Row"), std::string::npos) << out;
    }
    // The same bytes named as a MOD go to the MOD loader.
    auto [code, out] = playtune(modfile::save(m.bytes(), "tune.mod"));
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("Unrecognized MOD signature"), std::string::npos) << out;

    s3mfile::Module packed = m;
    packed.instruments[0].pack = 1;
    auto [packedcode, packedout] = playtune(modfile::save(packed.bytes(), "packed.s3m"));
    EXPECT_EQ(packedcode, 1);
    EXPECT_NE(packedout.find("Sample 1 is packed"), std::string::npos) << packedout;
}

} // namespace
