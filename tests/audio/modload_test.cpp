// Loading MOD files: signatures, sample headers, patterns, and every way a
// file can be refused, each leaving the heap as it found it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/mod.h"
#include "modfile.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

using modfile::Module;
using modfile::Sample;

// These tests write a fixture module to a temporary file, load it through LoadMod and inspect
// either the returned song or the error text. Each test starts from a reset machine, and a song
// that loads is given back with FreeMod. The refusal cases go through one helper that compares
// free memory before and after, so a loader that fails halfway must release what it had already
// taken.
class Loader : public ::testing::Test {
  protected:
    char err[mod_errsize] = "";
    void SetUp() override { pc::reset(); }

    // The file is named after the running test, so a second load in the same test overwrites the
    // first.
    MOD *load(const std::string &bytes) {
        return LoadMod(modfile::save(bytes, "load.mod").c_str(), err);
    }
    // Refused with `message`, nothing left allocated.
    void refused(const std::string &bytes, const std::string &message) {
        const uint32_t before = farcoreleft();
        EXPECT_EQ(load(bytes), nullptr);
        EXPECT_EQ(std::string(err), message);
        EXPECT_EQ(farcoreleft(), before);
    }
};

// The fill is 1 while unused pattern bytes are 0, so a loaded 1 shows that reading began at the
// sample data. Keep sizes even: the header stores the length in words.
Sample sized(int bytes) {
    Sample s;
    s.data.assign(static_cast<size_t>(bytes), 1);
    return s;
}

// With an empty signature the writer emits 15 headers and no signature, so bytes 1080 to 1083,
// where the other files hold theirs, fall among the zeros of the first pattern. Four letters that
// match no known signature are refused instead.
TEST_F(Loader, SignaturesPickTheSampleCount) {
    struct Case {
        std::string sig;
        int samples;
        const char *stored;
    } cases[] = {
        {"M.K.", 31, "M.K."}, {"M!K!", 31, "M!K!"}, {"FLT4", 31, "FLT4"}, {"", 15, "NONE"}};
    for (const Case &c : cases) {
        Module m;
        m.sig = c.sig;
        m.samples = {sized(8)};
        MOD *mod = load(m.bytes());
        ASSERT_NE(mod, nullptr) << c.stored << ": " << err;
        EXPECT_EQ(mod->num_samples, c.samples);
        EXPECT_STREQ(mod->sig, c.stored);
        EXPECT_STREQ(mod->title, "fixture");
        EXPECT_EQ(mod->slength[0], 8);
        EXPECT_EQ(mod->sdata[0][7], 1);
        FreeMod(mod);
    }
    Module m;
    m.sig = "XYZW";
    refused(m.bytes(), "Unrecognized MOD signature: 'XYZW'");
}

TEST_F(Loader, SampleHeaders) {
    // The first five values go into the file, the last four are what the loader must store. For
    // example, a loop of 200 bytes at 300 would end at 500 in a 400-byte sample, so its start
    // moves to 400 - 200 = 200.
    struct Case {
        int length, loopstart, looplen, finetune, volume;
        int offset, repeat, storedfinetune, storedvolume;
    } cases[] = {
        {400, 200, 2, 0, 64, 200, 0, 0, 64},     // a one-word loop is no loop
        {400, 300, 200, 0, 64, 200, 200, 0, 64}, // pulled back to end at the end
        {400, 100, 600, 0, 64, 0, 400, 0, 64},   // longer than the sample: all of it
        {400, 100, 100, 7, 40, 100, 100, 7, 40}, // fits
        {400, 0, 0, -8, 64, 0, 0, -8, 64},       // finetune nibble 8 is -8
        {400, 0, 0, -1, 99, 0, 0, -1, 64},       // volume held to 64
        {0, 0, 8, 0, 64, 0, 0, 0, 64},           // empty sample with a loop: none
    };
    for (const Case &c : cases) {
        Module m;
        Sample s = sized(c.length);
        s.loopstart = c.loopstart;
        s.looplen = c.looplen;
        s.finetune = c.finetune;
        s.volume = c.volume;
        m.samples = {s};
        MOD *mod = load(m.bytes());
        ASSERT_NE(mod, nullptr) << err;
        EXPECT_EQ(mod->offset[0], c.offset) << c.loopstart << "+" << c.looplen;
        EXPECT_EQ(mod->repeat[0], c.repeat) << c.loopstart << "+" << c.looplen;
        EXPECT_EQ(mod->finetune[0], c.storedfinetune);
        EXPECT_EQ(mod->volume[0], c.storedvolume);
        EXPECT_EQ(mod->sdata[0] == nullptr, c.length == 0);
        FreeMod(mod);
    }
}

TEST_F(Loader, PatternsUpToTheHighestOfTheWholeOrderList) {
    Module m;
    m.order.assign(128, 0);
    m.order[1] = 2;
    m.order[127] = 127; // past the song's length, still loaded
    m.positions = 2;
    m.patterns.resize(128);
    m.note(127, 63, 3, 1, 428);
    m.samples = {sized(4)};
    MOD *mod = load(m.bytes());
    ASSERT_NE(mod, nullptr) << err;
    EXPECT_EQ(mod->maxpattern, 127);
    EXPECT_EQ(mod->num_positions, 2);
    ASSERT_NE(mod->pattern_data[127], nullptr);
    // Row 63, channel 3 starts at byte 63 x 16 + 3 x 4 = 1020, and the low byte of the period is
    // the next one, 1021.
    EXPECT_EQ(mod->pattern_data[127][1023 - 3 + 1], 428 & 0xFF);
    EXPECT_EQ(mod->sdata[0][0], 1); // samples follow all 128 patterns
    FreeMod(mod);
}

TEST_F(Loader, RefusesDamagedFiles) {
    Module m;
    m.samples = {sized(100), sized(50)};
    const std::string whole = m.bytes();
    // 1084 is 20 bytes of title, 31 headers of 30, two single bytes, 128 order entries and the
    // 4-byte signature.
    const size_t patterns = 1084, samples = patterns + 1024;
    struct Case {
        size_t keep;
        const char *message;
    } cuts[] = {
        {0, "Error Reading signature"},
        {1083, "Error Reading signature"},
        {patterns, "Error Reading Pattern 0"},
        {patterns + 1023, "Error Reading Pattern 0"},
        {samples, "Error Reading Sample 1"},
        {samples + 99, "Error Reading Sample 1"},
        {samples + 149, "Error Reading Sample 2"},
    };
    for (const Case &c : cuts) {
        SCOPED_TRACE(c.keep);
        refused(whole.substr(0, c.keep), c.message);
    }

    Module beyond = m;
    beyond.order = {0, 130};
    refused(beyond.bytes(), "Pattern number 130 in the order list is out of range");

    Module huge = m;
    // 0x8000 words are 65536 bytes, one more than 16 bits can count.
    huge.samples[0].lengthwords = 0x8000;
    refused(huge.bytes(), "Sample 1 is too long (65536 bytes)");

    // These lie just outside 1 to 128, the positions an order table of 128 entries can serve.
    for (int positions : {0, 129}) {
        Module odd = m;
        odd.positions = positions;
        refused(odd.bytes(), "Bad song length: " + std::to_string(positions) + " positions");
    }

    // An order list pointing past the patterns stored reads sample bytes as
    // patterns and then runs out.
    Module past = m;
    // The second pattern takes 1024 of these 1500 bytes, which leaves 476 for the sample.
    past.samples = {sized(1500)};
    past.order = {0, 1};
    refused(past.bytes(), "Error Reading Sample 1");

    refused(std::string(), "Error Reading signature");
    EXPECT_EQ(LoadMod("no-such-tune.mod", err), nullptr);
    EXPECT_STREQ(err, "Cannot open file no-such-tune.mod");
}

TEST_F(Loader, OutOfMemoryAtEachAllocation) {
    Module m;
    m.samples = {sized(3000), sized(3000)};
    const std::string bytes = m.bytes();
    // Room for the record only, then for one pattern, then one sample.
    const uint32_t record = sizeof(MOD);
    // The last limit covers the first sample's 3000 bytes and one more, so the second sample
    // cannot fit.
    for (uint32_t room : {0u, record, record + 1024, record + 1024 + 3001}) {
        pc::reset();
        // The limit has to be set before the helper runs, because that is where the free memory to
        // compare with is read.
        pc::set_heap_limit(room);
        SCOPED_TRACE(room);
        refused(bytes, "Out of memory");
    }
}

TEST_F(Loader, FileNamesAsDosWritesThem) {
    Module m;
    m.samples = {sized(8)};
    const std::string dir = testing::TempDir() + "LoaderTunes";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(dir + "/Song.MOD", std::ios::binary) << m.bytes();
    // Folder and file differ in case from those on disk and are joined by a backslash, yet must
    // still be found.
    MOD *mod = LoadMod((testing::TempDir() + "LOADERTUNES\\song.mod").c_str(), err);
    ASSERT_NE(mod, nullptr) << err;
    FreeMod(mod);
}

} // namespace
