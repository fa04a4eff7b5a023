// The command line's tune player: options, a whole song rendered headless,
// and the loader's message for a file that does not load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "audio/mod.h"
#include "audio/modfile.h"
#include "audio/s3m.h"
#include "audio/s3mfile.h"
#include "frontend/tune.h"
#include "host/command_line.h"
#include "host/headless/run.h"
#include "io/frameclock.h"

namespace {

Parsed parse(std::vector<const char *> args) {
    args.insert(args.begin(), "tumblox");
    return parse_args(static_cast<int>(args.size()), args.data());
}

TEST(TuneCommand, Options) {
    Parsed p = parse({"--tune", "song.mod", "--rate", "11025"});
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

struct Played {
    int code;
    std::string out, err;
};

// Runs the tune player on `path` with more options, showing its place
// when asked; its exit code and output.
Played playtune(const std::string &path, std::vector<const char *> more = {},
                bool progress = false) {
    std::vector<const char *> args{"--headless", "--tune", path.c_str()};
    args.insert(args.end(), more.begin(), more.end());
    Parsed p = parse(args);
    EXPECT_EQ(p.error, "");
    setcommandtune(p.options.tune.c_str(), p.options.rate.value_or(tunedefaultrate), progress);
    resetframeclock();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = headless::run(p.options, tunemain);
    std::string err = testing::internal::GetCapturedStderr();
    return {code, testing::internal::GetCapturedStdout(), err};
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
    // 128 rows of 6 ticks at 50 ticks a second, whatever the card's rate:
    // at 22222 Hz ticks of 444 and 445 samples, at 11111 Hz of 222 and
    // 223, at 8000 Hz of 160.
    for (const char *r : {static_cast<const char *>(nullptr), "11025", "8000"}) {
        std::vector<const char *> rate;
        if (r) rate = {"--rate", r};
        // The place is shown only when asked for (the window).
        for (bool progress : {false, true}) {
            Played run = playtune(path, rate, progress);
            EXPECT_EQ(run.code, 0);
            EXPECT_NE(run.out.find("Two patterns"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("Length: 15.360 seconds"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("Order   1/2    Row") != std::string::npos, progress) << run.out;
        }
    }
}

// A refusal is said on the error output, and leaves no capture behind.
TEST(TuneCommand, FilesThatDoNotLoad) {
    modfile::Module m;
    m.sig = "WHAT";
    const std::string wav = testing::TempDir() + "refused.wav";
    std::filesystem::remove(wav);
    Played what = playtune(modfile::save(m.bytes(), "what.mod"), {"--wav", wav.c_str()});
    EXPECT_EQ(what.code, 1);
    EXPECT_NE(what.err.find("Unrecognized MOD signature: 'WHAT'"), std::string::npos) << what.err;
    EXPECT_EQ(what.out.find("Unrecognized"), std::string::npos) << what.out;
    EXPECT_FALSE(std::filesystem::exists(wav));
}

// A tune bigger than the game's memory is refused with the loader's own
// words, then what it takes against what is free.
TEST(TuneCommand, TunesTooBigForTheMemory) {
    modfile::Module mod;
    for (int i = 0; i < 31; i++) mod.samples.push_back({std::vector<int8_t>(40000, 1)});
    s3mfile::Module s3m;
    for (int i = 0; i < 10; i++) s3m.instruments.push_back(s3mfile::flat(65000));
    s3m.note(0, 0, 0, s3mfile::note(4, 0), 1);
    struct Case {
        std::string bytes;
        const char *name, *loader;
        std::size_t size; // the record, the patterns and each sample with a byte more
    } cases[] = {
        {mod.bytes(), "big.mod", "Out of memory", sizeof(MOD) + 1024 + 31 * 40001},
        {s3m.bytes(), "big.s3m", "Out of Memory", sizeof(S3M) + 64 * 4 * 5 + 10 * 65001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Played run = playtune(modfile::save(c.bytes, c.name));
        EXPECT_EQ(run.code, 1);
        std::smatch said;
        ASSERT_TRUE(std::regex_search(
            run.err, said,
            std::regex(std::string(c.loader) +
                       "\nThe tune takes ([0-9]+) bytes of memory; ([0-9]+) are free[.]")))
            << run.err;
        EXPECT_EQ(std::stoul(said[1]), c.size);
        EXPECT_LT(std::stoul(said[2]), c.size);
        EXPECT_GT(std::stoul(said[2]), 500000u) << "the far heap, less the card's buffers";
    }
}

// A card the tune cannot start (8-bit output on a 16-bit DMA channel never
// interrupts) ends the player through the game's watchdog, not a hang.
TEST(TuneCommand, CardThatNeverStartsEndsThroughTheWatchdog) {
    modfile::Module m;
    m.samples = {modfile::Sample{std::vector<int8_t>(100, 1)}};
    const std::string path = modfile::save(m.bytes(), "watched.mod");
    const char *old = std::getenv("BLASTER");
    const std::string saved = old ? old : "";
    setenv("BLASTER", "A220 I5 D5", 1);
    Played run = playtune(path, {"--max-seconds", "30"});
    old ? setenv("BLASTER", saved.c_str(), 1) : unsetenv("BLASTER");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.out.find("ZOINKS!"), std::string::npos) << run.out;
}

// The kind of module comes from the signature inside the file; only a
// file with none (the old 15-sample MOD) is taken by its name.
TEST(TuneCommand, ModulesByTheirSignature) {
    s3mfile::Module m;
    m.title = "Two S3M patterns";
    m.instruments = {s3mfile::flat(1000)};
    m.order = {0, 0};
    m.note(0, 0, 0, s3mfile::note(4, 0), 1);
    modfile::Module mod;
    mod.samples = {modfile::Sample{std::vector<int8_t>(1000, 50)}};
    mod.title = "Four-channel MOD";
    modfile::Module old = mod;
    old.sig = "";
    old.title = "Fifteen samples";
    // 128 rows of 6 ticks at tempo 125: 15.36 s at any rate; one of 64, 7.68 s.
    struct Case {
        std::string bytes;
        const char *name, *title, *length;
    } cases[] = {
        {m.bytes(), "tune.s3m", "Two S3M patterns", "15.360"},
        {m.bytes(), "TUNE.S3M", "Two S3M patterns", "15.360"},
        {m.bytes(), "tune.stm", "Two S3M patterns", "15.360"},
        {m.bytes(), "tune.mod", "Two S3M patterns", "15.360"},
        {mod.bytes(), "tune.s3m", "Four-channel MOD", "7.680"},
        {old.bytes(), "old.mod", "Fifteen samples", "7.680"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Played run = playtune(modfile::save(c.bytes, c.name));
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(c.title), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("Length: ") + c.length + " seconds"), std::string::npos)
            << run.out;
    }
}

// A file of neither kind is refused with its loader's message and what it
// holds where the signatures go.
TEST(TuneCommand, FilesOfNeitherKind) {
    std::string text(1200, 'x');
    text.replace(44, 4, std::string("SC\0\x9A", 4));
    text.replace(1080, 4, "6CHN");
    struct Case {
        std::string bytes;
        const char *name, *loader, *found;
    } cases[] = {
        {text, "text.s3m", "Not a S3M file", "at 1080 \"6CHN\", at 44 \"SC\\x00\\x9A\""},
        {text, "text.mod", "Unrecognized MOD signature: '6CHN'",
         "at 1080 \"6CHN\", at 44 \"SC\\x00\\x9A\""},
        {text.substr(0, 46), "short.mod", "Error Reading signature",
         "at 1080 \"\" (end of file), at 44 \"SC\" (end of file)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Played run = playtune(modfile::save(c.bytes, c.name));
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.loader), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string("No MOD or S3M signature: ") + c.found),
                  std::string::npos)
            << run.err;
    }
}

TEST(TuneCommand, S3MLoaderMessages) {
    s3mfile::Module m;
    m.instruments = {s3mfile::flat(1000)};
    s3mfile::Module packed = m;
    packed.instruments[0].pack = 1;
    Played packedrun = playtune(modfile::save(packed.bytes(), "packed.s3m"));
    EXPECT_EQ(packedrun.code, 1);
    EXPECT_NE(packedrun.err.find("Sample 1 is packed"), std::string::npos) << packedrun.err;
}

// Voices whose samples average zero, at volumes the mix scales them by
// inexactly: the capture averages zero too, from the first sample.
TEST(TuneCommand, VoicesAddNoOffset) {
    std::vector<int8_t> wave(32);
    for (int i = 0; i < 32; i++)
        wave[i] = static_cast<int8_t>(std::lround(90 * std::sin(std::numbers::pi * i / 16)));
    modfile::Module m;
    for (int volume : {37, 21, 50, 13}) {
        modfile::Sample s{wave};
        s.volume = volume;
        s.looplen = 32;
        m.samples.push_back(s);
    }
    for (int c = 0; c < 4; c++) m.note(0, 0, c, c + 1, 428 + 30 * c);
    const std::string wav = testing::TempDir() + "offset.wav";
    ASSERT_EQ(playtune(modfile::save(m.bytes(), "offset.mod"), {"--wav", wav.c_str()}).code, 0);
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    ASSERT_GT(samples.size(), 44100u * 7);
    double sum = 0;
    for (int16_t s : samples) sum += s;
    // A card step is 128 in the capture; the voices' rounding, unmended,
    // takes a quarter to a half step each.
    EXPECT_NEAR(sum / static_cast<double>(samples.size()), 0, 16);
    for (std::size_t i = 0; i < 44100 / 20; i++)
        ASSERT_EQ(samples[i], 0) << i << " before the tune";
}

} // namespace
