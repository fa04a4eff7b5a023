// Loading S3M files: header, channels, order list, instruments and their
// sample formats, packed patterns as real files write them, and every way
// a file is refused, each leaving the heap as it found it.
#include <gtest/gtest.h>

#include <string>

#include "audio/s3m.h"
#include "modfile.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "s3mfile.h"

namespace {

using s3mfile::Instrument;
using s3mfile::Module;
using s3mfile::note;

// Runs LoadS3M on files built by s3mfile::Module and compares the resulting S3M with what went in.
// A test changes a Module, passes it to loaded() and reads the song, or passes raw bytes to
// refused(), which also compares the free heap before and after. The fixture owns one song at a
// time: load() frees the previous one and TearDown the last, so a reference from loaded() is good
// only until the next load. Each test starts from a reset machine.
class S3MLoader : public ::testing::Test {
  protected:
    char err[s3m_errsize] = "";
    S3M *song = nullptr;
    void SetUp() override { pc::reset(); }
    void TearDown() override { FreeS3M(song); }

    S3M *load(const std::string &bytes) {
        FreeS3M(song);
        song = LoadS3M(modfile::save(bytes, "load.s3m").c_str(), err);
        return song;
    }
    const S3M &loaded(const Module &m) {
        load(m.bytes());
        // This check does not stop the test, so a failed load hands back an empty S3M instead of a
        // null reference.
        EXPECT_NE(song, nullptr) << err;
        static const S3M none{};
        return song ? *song : none;
    }
    // Refused with `message`, nothing left allocated.
    void refused(const std::string &bytes, const std::string &message) {
        FreeS3M(song);
        // load() frees song again, so it has to be null here or the same song would be freed
        // twice.
        song = nullptr;
        // Taken once the old song is gone; otherwise freeing it inside load() would look like a
        // gain in free memory.
        const uint32_t before = farcoreleft();
        EXPECT_EQ(load(bytes), nullptr);
        EXPECT_EQ(std::string(err), message);
        EXPECT_EQ(farcoreleft(), before);
    }
    // The cell of `row` and play slot `slot` in pattern p.
    const uint8_t *cell(int p, int row, int slot) const {
        // A cell is five bytes: note, instrument, volume, command, info. With 4 channels, row 2
        // slot 3 starts at 2 * 20 + 15 = 55. The pattern must be stored, so tests check its
        // pointer first.
        return song->pattern_data[p] + row * 5 * song->channelnum + slot * 5;
    }
};

TEST_F(S3MLoader, Header) {
    Module m;
    // Fills all 28 bytes before the 0x1A that follows, so the file holds no zero after the title
    // and the loaded string has to get its own.
    m.title = "Twenty-eight characters long";
    m.speed = 4;
    m.tempo = 150;
    const S3M &s = loaded(m);
    EXPECT_STREQ(s.title, "Twenty-eight characters long");
    EXPECT_EQ(s.initspeed, 4);
    EXPECT_EQ(s.inittempo, 150);
    EXPECT_EQ(s.globalvol, 64);
    EXPECT_EQ(s.mastervol, 0xB0);
    EXPECT_EQ(s.repeatmusic, 0);
    EXPECT_EQ(s.chain, nullptr);
}

TEST_F(S3MLoader, EnabledChannelsArePlaySlotsInOrder) {
    // An event in each file channel 0..31, instrument = channel + 1.
    struct Case {
        std::vector<int> enabled;
        int channelnum;
    } cases[] = {{{0, 1, 2, 3, 4, 5, 6, 7}, 8}, {{0, 1, 2, 3, 16, 17, 18, 19}, 8}, {{31}, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channelnum);
        Module m;
        // 255 disables a channel, so only those listed in the case get a slot.
        m.channelsettings.assign(32, 255);
        for (int ch : c.enabled) m.channelsettings[ch] = static_cast<uint8_t>(ch & 15);
        // Disabled channels have events too, and these must be dropped without shifting the
        // others. The instrument number tells where a cell came from: in the second case slot 4
        // holds 17, from file channel 16.
        for (int ch = 0; ch < 32; ch++) m.note(0, 1, ch, note(4, 0), ch + 1);
        const S3M &s = loaded(m);
        ASSERT_EQ(s.channelnum, c.channelnum);
        ASSERT_NE(s.pattern_data[0], nullptr);
        for (int slot = 0; slot < c.channelnum; slot++) {
            EXPECT_EQ(cell(0, 1, slot)[1], c.enabled[slot] + 1) << slot;
            EXPECT_EQ(cell(0, 0, slot)[1], 0) << "row 0 stays empty";
        }
        // The last slot ends the row: rows of 5 x channelnum bytes.
        EXPECT_EQ(cell(0, 2, 0) - cell(0, 1, 0), 5 * c.channelnum);
    }
}

TEST_F(S3MLoader, OrderListEndsAtTheFirst255) {
    struct Case {
        // A 254 inside the list is kept as an entry; only 255 ends it, and a list without one is
        // kept whole.
        std::vector<uint8_t> order, kept;
    } cases[] = {
        {{0, 1, 254, 2, 255, 3}, {0, 1, 254, 2}},
        {{0, 1}, {0, 1}},
        {{2, 255, 255, 255}, {2}},
    };
    for (const Case &c : cases) {
        Module m;
        m.order = c.order;
        const S3M &s = loaded(m);
        EXPECT_EQ(std::vector<uint8_t>(s.order, s.order + s.orders), c.kept);
    }
    Module none;
    // The 0 after the 255 does not count, so nothing is left to play.
    none.order = {255, 0};
    refused(none.bytes(), "Empty order list");
    // Skip markers alone make no song either.
    none.order = {254, 254, 255};
    refused(none.bytes(), "Empty order list");
}

TEST_F(S3MLoader, SamplesBecomeSigned8BitMono) {
    struct Case {
        const char *what;
        std::vector<uint8_t> data;
        uint8_t flags;
        uint16_t format;
        // 16-bit words are little-endian and keep only their high byte, without rounding: unsigned
        // 0x80FF becomes 0x80 - 128 = 0. Stereo data has the whole left half first, so the right
        // half's zeros must not show up.
        std::vector<int8_t> loaded;
    } cases[] = {
        {"8-bit unsigned", {0x00, 0x80, 0xFF}, 0, 2, {-128, 0, 127}},
        {"8-bit signed", {0x00, 0x80, 0xFF}, 0, 1, {0, -128, -1}},
        {"16-bit unsigned", {0x34, 0x00, 0xFF, 0x80, 0x00, 0xFF}, 4, 2, {-128, 0, 127}},
        {"16-bit signed", {0x34, 0x12, 0x00, 0x80, 0xFF, 0xFF}, 4, 1, {0x12, -128, -1}},
        {"stereo 8-bit: left", {0x90, 0x70, 0x00, 0x00}, 2, 2, {16, -16}},
        {"stereo 16-bit: left", {0x00, 0x90, 0x00, 0x70, 0, 0, 0, 0}, 6, 2, {16, -16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Module m;
        m.format = c.format;
        Instrument s;
        s.data = c.data;
        s.flags = c.flags;
        m.instruments = {s};
        const S3M &loadeds3m = loaded(m);
        ASSERT_EQ(loadeds3m.slength[0], c.loaded.size());
        ASSERT_NE(loadeds3m.sdata[0], nullptr);
        EXPECT_EQ(std::vector<int8_t>(loadeds3m.sdata[0], loadeds3m.sdata[0] + c.loaded.size()),
                  c.loaded);
        // Flags 2 and 4 describe the stored form and would be wrong for the converted data.
        EXPECT_EQ(loadeds3m.sflag[0], 0);
    }
}

TEST_F(S3MLoader, InstrumentHeaders) {
    struct Case {
        int frames;
        uint32_t loopbegin, loopend;
        uint8_t flags;
        int volume;
        uint32_t c2spd;
        uint32_t storedend;
        uint8_t storedflags;
        int storedvolume;
    } cases[] = {
        {100, 10, 90, 1, 40, 8363, 90, 1, 40},   // a loop inside the sample
        {100, 10, 500, 1, 64, 8363, 100, 1, 64}, // loop end held to the length
        {100, 90, 90, 1, 64, 8363, 90, 0, 64},   // an empty loop is none
        {100, 10, 90, 5, 99, 22050, 90, 1, 64},  // 16-bit flag gone once converted; volume 64
        {100, 0, 0, 0, 64, 0, 0, 0, 64},         // C2 speed 0 kept: it plays no note
    };
    for (const Case &c : cases) {
        Module m;
        // flat() counts bytes here, so a 16-bit sample needs twice as many: 200 bytes for 100
        // frames.
        Instrument s = s3mfile::flat(c.frames * (c.flags & 4 ? 2 : 1));
        s.loopbegin = c.loopbegin;
        s.loopend = c.loopend;
        s.flags = c.flags;
        s.volume = c.volume;
        s.c2spd = c.c2spd;
        m.instruments = {s};
        const S3M &l = loaded(m);
        EXPECT_EQ(l.slength[0], static_cast<uint32_t>(c.frames));
        // Dropping an empty loop clears the flag but leaves the loop end at 90.
        EXPECT_EQ(l.loopend[0], c.storedend);
        EXPECT_EQ(l.sflag[0], c.storedflags);
        EXPECT_EQ(l.volume[0], c.storedvolume);
        // The rate is held 64 times larger: 8363 becomes 535232, and 0 stays 0.
        EXPECT_EQ(l.c2spd[0], c.c2spd * 64);
        EXPECT_STREQ(l.sample_name[0], "instrument 1");
    }
}

TEST_F(S3MLoader, InstrumentsWithoutSamples) {
    Module m;
    Instrument adlib = s3mfile::flat(10);
    adlib.type = 2;
    Instrument nodata = s3mfile::flat(10);
    nodata.nodata = true;
    // The third instrument shows that the two without data keep their places: its sample must be
    // at index 2, not moved down.
    m.instruments = {adlib, nodata, s3mfile::flat(10)};
    const S3M &s = loaded(m);
    // Counts by type, so the instrument without data is included and the one of type 2 is not.
    EXPECT_EQ(s.insnum, 2); // the sample instruments
    EXPECT_EQ(s.sdata[0], nullptr);
    EXPECT_EQ(s.sdata[1], nullptr);
    // The header still says 10 samples; with no data behind it the length has to become 0.
    EXPECT_EQ(s.slength[1], 0u);
    ASSERT_NE(s.sdata[2], nullptr);
    EXPECT_EQ(s.sdata[2][9], 64);
}

TEST_F(S3MLoader, SampleLengthsCutToTheirData) {
    // Headers claiming more than lies before the next sample or the file's end.
    Module m;
    // Both hold 40 bytes and claim 1000. The second starts on the next 16-byte boundary, 48 bytes
    // after the first, so the first also takes in 8 bytes of padding.
    Instrument first = s3mfile::flat(40, 1), last = s3mfile::flat(40, 2);
    first.length = 1000;
    last.length = 1000;
    last.loopend = 1000;
    last.flags = 1;
    m.instruments = {first, last};
    const S3M &s = loaded(m);
    EXPECT_EQ(s.slength[0], 48u); // up to the next sample's paragraph
    EXPECT_EQ(s.sdata[0][39], 1);
    EXPECT_EQ(s.slength[1], 40u); // up to the end of the file
    // The loop end follows the shortened length, or the loop would run past the data.
    EXPECT_EQ(s.loopend[1], 40u);
    EXPECT_EQ(s.sdata[1][39], 2);
}

// Packed rows end at the 64th, whatever their length says: data that ends
// early reads on into the bytes after it.
TEST_F(S3MLoader, PatternsUnpackSixtyFourRows) {
    // Bytes after the data: an event for channel 1 (note 0x40, instrument
    // 5), then the end of its row.
    const std::string event("\x21\x40\x05\x00", 4);
    struct Case {
        const char *what;
        bool lengthexcludes;
        int rows;
        std::string tail;
        bool readon; // the tail's event lands in row `rows`
    } cases[] = {
        {"length with its own two bytes", false, 64, event, false},
        {"length without them", true, 64, event, false},
        {"ends early, read on", true, 40, event, true},
        {"ends early, its length with its own two bytes", false, 40, event, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Module m;
        m.lengthexcludes = c.lengthexcludes;
        m.patterns[0].rows = c.rows;
        m.patterns[0].tail = c.tail;
        m.note(0, 0, 0, note(4, 0), 1);
        m.note(0, c.rows - 1, 3, note(5, 11), 2, 1, 3); // the data's last event
        // note() takes no volume, so it is set on the event just added.
        m.patterns[0].events.back().volume = 33;
        const S3M &s = loaded(m);
        ASSERT_NE(s.pattern_data[0], nullptr);
        // One pattern is stored, however its length was written.
        EXPECT_EQ(s.patnum, 1);
        const uint8_t *last = cell(0, c.rows - 1, 3);
        EXPECT_EQ(std::vector<uint8_t>(last, last + 5),
                  (std::vector<uint8_t>{note(5, 11), 2, 33, 1, 3}));
        // With 40 rows, the length word, 49 packed bytes and the tail take 55 bytes, and padding
        // to 64 adds 9 zeros. Those read as empty rows 41 to 49; the file ends there, and rows 50
        // to 63 must be empty as well.
        for (int row = c.rows; row < 64; row++)
            for (int slot = 0; slot < 4; slot++) {
                const bool read = c.readon && row == c.rows && slot == 1;
                const std::vector<uint8_t> expected = read
                                                          ? std::vector<uint8_t>{0x40, 5, 255, 0, 0}
                                                          : std::vector<uint8_t>{255, 0, 255, 0, 0};
                EXPECT_EQ(std::vector<uint8_t>(cell(0, row, slot), cell(0, row, slot) + 5),
                          expected)
                    << row << " " << slot;
            }
    }
}

TEST_F(S3MLoader, CellsPlayersCannotUseAreIgnored) {
    Module m;
    // Semitones run from 0 to 11, so 0x4C is no note.
    m.note(0, 0, 0, note(4, 12), 1);   // semitone 12
    m.note(0, 0, 1, note(4, 11), 101); // instrument 101
    m.note(0, 0, 2, 254, 100);         // note off, instrument 100
    m.event(0, 0, 3).volume = 64;
    // Added directly with neither note nor instrument, so the packed event holds only its channel
    // byte, the command and its info.
    m.patterns[0].events.push_back({1, 0, 255, 0, -1, 4, 0x0F}); // command only
    const S3M &s = loaded(m);
    ASSERT_NE(s.pattern_data[0], nullptr);
    auto at = [&](int row, int slot) {
        return std::vector<uint8_t>(cell(0, row, slot), cell(0, row, slot) + 5);
    };
    // Fields are judged one by one: the bad note turns into 255 while its instrument stays.
    EXPECT_EQ(at(0, 0), (std::vector<uint8_t>{255, 1, 255, 0, 0}));
    // The other way round: instrument 101 turns into 0 and the note stays.
    EXPECT_EQ(at(0, 1), (std::vector<uint8_t>{note(4, 11), 0, 255, 0, 0}));
    // 254 passes although its low four bits are 14, and 100 is the highest instrument number kept.
    EXPECT_EQ(at(0, 2), (std::vector<uint8_t>{254, 100, 255, 0, 0}));
    EXPECT_EQ(at(0, 3), (std::vector<uint8_t>{255, 0, 64, 0, 0}));
    EXPECT_EQ(at(1, 0), (std::vector<uint8_t>{255, 0, 255, 4, 0x0F}));
}

TEST_F(S3MLoader, EmptyPatternsAreNotStored) {
    Module m;
    m.patterns.resize(3);
    m.patterns[1].empty = true;
    m.note(2, 0, 0, note(4, 0), 1);
    // Pattern 7 is not in the file, yet naming it in the order list does not stop the load.
    m.order = {0, 1, 2, 7};
    const S3M &s = loaded(m);
    EXPECT_EQ(s.pattern_data[0], nullptr); // 64 empty rows: 66 bytes
    EXPECT_EQ(s.pattern_data[1], nullptr);
    // Patterns keep their file numbers, so the order list still finds this one at index 2.
    EXPECT_NE(s.pattern_data[2], nullptr);
    // Only stored patterns count, not the three in the file.
    EXPECT_EQ(s.patnum, 1);
}

TEST_F(S3MLoader, RefusesFilesItCannotPlay) {
    Module m;
    m.instruments = {s3mfile::flat(100)};
    m.note(0, 0, 0, note(4, 0), 1);
    // The order byte is at 96, the pointers at 97 to 100 and the instrument header from 112, which
    // is what the cuts below aim at.
    const std::string whole = m.bytes();

    Module other = m;
    other.type = 1;
    refused(other.bytes(), "Not a S3M file");
    // Too short to hold the file's marks, so it is refused as another kind of file, while the 95
    // bytes below have them and fail as a short header.
    refused(std::string(20, '\0'), "Not a S3M file");
    refused(whole.substr(0, 95), "Error Reading Header");
    refused(whole.substr(0, 96), "Error Reading Orders");
    // One byte short of the second pointer.
    refused(whole.substr(0, 100), "Error Reading Pointers");
    // Leaves 18 of the instrument header's 80 bytes.
    refused(whole.substr(0, 130), "Error Reading Instrument 1");

    Module many = m;
    many.instruments.assign(101, s3mfile::flat(2));
    refused(many.bytes(), "Too many instruments (101)");

    Module still = m;
    still.tempo = 0;
    refused(still.bytes(), "Bad initial tempo 0");

    Module silent = m;
    // With no entry left, bytes() writes 255 for all 32 channels.
    silent.channels.clear();
    refused(silent.bytes(), "No channels");

    Module packed = m;
    packed.instruments.push_back(s3mfile::flat(10));
    packed.instruments[1].pack = 1;
    refused(packed.bytes(), "Sample 2 is packed");

    Module huge = m;
    huge.instruments.push_back(s3mfile::flat(65536));
    refused(huge.bytes(), "Sample 2 is too long (65536 bytes)");
    // 65535 is the largest length accepted. It counts samples, not bytes, so the 131070 bytes of
    // the 16-bit one below pass too.
    huge.instruments[1] = s3mfile::flat(65535);
    EXPECT_NE(load(huge.bytes()), nullptr) << err;
    Module wide = m; // 65535 samples of 16 bits fit
    wide.instruments.push_back(s3mfile::flat(2 * 65535));
    wide.instruments[1].flags = 4;
    EXPECT_NE(load(wide.bytes()), nullptr) << err;

    // Called without load(), so song still holds the last module for TearDown to free.
    EXPECT_EQ(LoadS3M("no-such-tune.s3m", err), nullptr);
    EXPECT_STREQ(err, "Cannot open file no-such-tune.s3m");
}

TEST_F(S3MLoader, OutOfMemoryAtEachAllocation) {
    Module m;
    m.instruments = {s3mfile::flat(3000), s3mfile::flat(3000)};
    m.note(0, 0, 0, note(4, 0), 1);
    const std::string bytes = m.bytes();
    const uint32_t record = sizeof(S3M);
    // Besides the record the song needs two samples of 3000 bytes and a pattern of 64 * 5 * 4 =
    // 1280, so even the largest room is too small. Running out on the record itself has its own
    // spelling of the message.
    const struct {
        uint32_t room;
        const char *message;
    } cases[] = {{0, "Out Of Memory"},
                 {record, "Out of Memory"},
                 {record + 3001, "Out of Memory"},
                 {record + 2 * 3001, "Out of Memory"}};
    for (const auto &c : cases) {
        // song is null at this point, as refused() leaves it after each failed load, so the reset
        // takes no live song's memory away.
        pc::reset();
        pc::set_heap_limit(c.room);
        SCOPED_TRACE(c.room);
        refused(bytes, c.message);
    }
}

} // namespace
