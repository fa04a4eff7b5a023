// The tunes' score format and the MOD and S3M files made from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "audio/mod.h"
#include "modwriter.h"
#include "s3mwriter.h"
#include "score.h"

namespace {

// Takes the score as text and lets the parser's exception through, so a test can check either the
// song or the message.
score::Song parse(const std::string &text) {
    std::istringstream in(text);
    return score::parse(in);
}

// Two instruments, a pattern and its order: the parts each test changes.
std::string song(const std::string &format, const std::string &channels, const std::string &rows,
                 const std::string &extra = "") {
    // The instruments come first, so rows can name them: tone is number 1 and kick number 2. The
    // extra text goes in before pattern p and may hold a whole pattern of its own. The order plays
    // p twice, which lets the writers' tests tell positions from patterns.
    return "title A Test\nformat " + format + "\nspeed 3\ntempo 150\nchannels " + channels +
           "\ninstrument tone C4 0.1 loop 0.05 volume 40\nsine C4 C4 1 0 0.1 0 0\n"
           "instrument kick C3 0.05\nsine 120 50 1 0 0.05 0.001 1\n" +
           extra + "pattern p\n" + rows + "order p p\n";
}

// Rows refer to these names, while the tests use their positions: lead is 0, bass 1, arp 2 and
// drums 3.
const char *fourchannels = "lead bass arp drums";

TEST(Score, RowsFromNoteLists) {
    // Each list must fill 64 rows. For lead that is C4 in row 0, D#4 held over rows 1 to 3, a rest
    // in 4, the note off in 5, Db5 over 6 and 7, then a group of two rows repeated 28 times for
    // rows 8 to 63.
    score::Song s = parse(song("mod", fourchannels,
                               "lead @tone C4 D#4:20*3 . ^ Db5~42*2 [E4 .]28\n"
                               "drums [kick . kick:12 .]16 # a comment\n"
                               "arp @tone F#3+37*2 +47 . [.]60\n"));
    EXPECT_EQ(s.title, "A Test");
    EXPECT_EQ(s.format, score::Format::Mod);
    EXPECT_EQ(s.speed, 3);
    EXPECT_EQ(s.tempo, 150);
    ASSERT_EQ(s.patterns.size(), 1u);
    // The order holds pattern indices, not names, so "p p" becomes 0 and 0.
    EXPECT_EQ(s.order, (std::vector<int>{0, 0}));
    const auto &r = s.patterns[0].rows;
    // Checked before the cells are read, as the cases go up to row 63.
    ASSERT_EQ(r.size(), 64u);
    auto cell = [&](int row, int channel) { return r[row][channel]; };
    // A note is 12 times its octave plus the semitone: F#3 is 36 + 6 = 42 and Db5 is 60 + 1 = 61.
    // Instruments count from 1, with 0 for none, and a volume of -1 means that none was written.
    // Effect digits are read as hexadecimal, so "~42" becomes 0x42. A held vibrato goes on with
    // parameter 0, but a held arpeggio repeats its parameter in each row.
    struct Case {
        int row, channel, note, instrument, volume;
        score::Effect effect;
        int param;
    } cases[] = {
        {0, 0, 48, 1, -1, score::Effect::None, 0},                    // C4
        {1, 0, 51, 1, 20, score::Effect::None, 0},                    // D#4 at volume 20
        {2, 0, score::no_note, 0, -1, score::Effect::None, 0},        // held
        {5, 0, score::note_off, 0, -1, score::Effect::None, 0},       //
        {6, 0, 61, 1, -1, score::Effect::Vibrato, 0x42},              // Db5 with vibrato
        {7, 0, score::no_note, 0, -1, score::Effect::Vibrato, 0},     // going on
        {8, 0, 52, 1, -1, score::Effect::None, 0},                    // the group's E4
        {63, 0, score::no_note, 0, -1, score::Effect::None, 0},       // its last row
        {0, 3, 36, 2, -1, score::Effect::None, 0},                    // kick at its base note
        {2, 3, 36, 2, 12, score::Effect::None, 0},                    //
        {62, 3, 36, 2, 12, score::Effect::None, 0},                   //
        {0, 2, 42, 1, -1, score::Effect::Arpeggio, 0x37},             // F#3 with a minor chord
        {1, 2, score::no_note, 0, -1, score::Effect::Arpeggio, 0x37}, // held, repeated
        {2, 2, score::no_note, 0, -1, score::Effect::Arpeggio, 0x47}, // changed
        {0, 1, score::no_note, 0, -1, score::Effect::None, 0},        // an unwritten channel
    };
    for (const Case &c : cases) {
        // The row and channel go into each failure message, because the cases share these five
        // checks.
        const score::Cell got = cell(c.row, c.channel);
        EXPECT_EQ(got.note, c.note) << c.row << "," << c.channel;
        EXPECT_EQ(got.instrument, c.instrument) << c.row << "," << c.channel;
        EXPECT_EQ(got.volume, c.volume) << c.row << "," << c.channel;
        EXPECT_EQ(got.effect, c.effect) << c.row << "," << c.channel;
        EXPECT_EQ(got.param, c.param) << c.row << "," << c.channel;
    }
}

TEST(Score, BadScoresAreRefusedWithTheirLine) {
    // The texts built by song() are good except for the one mistake named, as channels without
    // rows are allowed. The bare texts further down are refused at or before their last line, so
    // they can leave out the rest of a score. The instrument called C4 is refused because a row
    // could not tell it from the note.
    struct Case {
        std::string text, message;
    } cases[] = {
        {song("mod", fourchannels, "lead @tone [C4]63\n"), "63 rows, not 64"},
        {song("mod", fourchannels, "lead [C4]64\n"), "before the channel's instrument"},
        {song("mod", fourchannels, "lead @flute [C4]64\n"), "no instrument flute"},
        {song("mod", fourchannels, "piano @tone [C4]64\n"), "no channel piano"},
        {song("mod", fourchannels, "lead @tone [C4 .32\n"), "without its ']'"},
        {song("mod", fourchannels, "lead @tone C4]2\n"), "without its '['"},
        {song("mod", fourchannels, "lead @tone C4:65 [.]63\n"), "volume is 0 to 64"},
        {song("mod", fourchannels, "lead @tone H4 [.]63\n"), "not a note: H4"},
        {song("mod", fourchannels, "lead @tone C4*65\n"), "1 to 64 rows"},
        {song("mod", fourchannels, "lead @tone C4:x [.]63\n"), "bad row token"},
        {song("mod", fourchannels, "", "pattern q\n"), "pattern q is never played"},
        {song("wav", fourchannels, ""), "mod or s3m"},
        {"speed 40\n", "bad speed"},
        {"tempo 20\n", "bad tempo"},
        {"channels a\ninstrument C4 C4 1\n", "cannot be a note"},
        {"channels a\ninstrument hum C4 1\nsine 1 1 1 0 0 0 0\n", "bad voice"},
        {"channels a\ninstrument hum C4 1 echo 2\n", "unknown instrument option"},
        {"channels a\ninstrument hum C4 1\npattern p\norder p\n", "hum has no voices"},
        {"channels a\npattern p\norder q\n", "no pattern q"},
        {"bogus 1\n", "unknown keyword"},
    };
    for (const Case &c : cases) {
        try {
            parse(c.text);
            // Reached only when the parser took the bad score. An exception of another type is not
            // caught here and fails the test.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::runtime_error &e) {
            const std::string what = e.what();
            // The message must start with "line ", also for mistakes that no single row shows,
            // such as a pattern that is never played.
            EXPECT_EQ(what.rfind("line ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

TEST(Score, InstrumentsLoopWholeCyclesOfTheirNote) {
    // No rows are needed here, since the instruments are rendered while the score is parsed.
    score::Song s = parse(song("mod", fourchannels, ""));
    const score::Instrument &tone = s.instruments[0];
    // C4 is 32 samples at the MOD's reference rate; loops hold whole
    // cycles of C2 (128 samples).
    const double rate = score::reference_rate(score::Format::Mod);
    // 428 is the period that C4 gets in the MOD cells tested below. The rate comes to about
    // 8287.14 samples a second.
    EXPECT_NEAR(rate, 3546894.0 / 428, 1e-9);
    // About 259 Hz: the note is tuned so that one cycle takes exactly 32 samples.
    EXPECT_DOUBLE_EQ(score::frequency(48), rate / 32);
    EXPECT_NEAR(score::frequency(57) / score::frequency(45), 2.0, 1e-12); // A4 / A3
    // The length asked for is rounded to whole blocks of 128 samples. 0.1 s is about 828.7
    // samples, and 6 * 128 = 768 is the one multiple within 64 of it.
    EXPECT_EQ(tone.data.size() % 128, 0u);
    EXPECT_NEAR(tone.data.size(), 0.1 * rate, 64);
    EXPECT_EQ(tone.loopstart % 128, 0);
    // The loop runs to the very end of the sample, so nothing is stored after it.
    EXPECT_EQ(tone.loopstart + tone.looplength, static_cast<int>(tone.data.size()));
    EXPECT_EQ(tone.volume, 40);
    // Starts at the second cycle because it looks back by one. The tolerance of 1 allows for
    // rounding to whole sample values.
    for (size_t i = 32; i < tone.data.size(); i++)
        ASSERT_NEAR(tone.data[i], tone.data[i - 32], 1) << "one cycle every 32 samples, at " << i;
    const score::Instrument &kick = s.instruments[1];
    // A loop length of 0 marks a sample that plays once, and an instrument without a written
    // volume gets the full 64.
    EXPECT_EQ(kick.looplength, 0);
    EXPECT_EQ(kick.volume, 64);
    // In an S3M the same note is 64 samples of the finer rate.
    score::Song t = parse(song("s3m", fourchannels, ""));
    EXPECT_EQ(score::reference_rate(score::Format::S3m), 16574);
    // With 64 samples to a cycle of C4, the block that holds whole cycles of C2 doubles to 256.
    EXPECT_EQ(t.instruments[0].data.size() % 256, 0u);
}

// The writers' output as the files a test can load.
std::string save(const std::vector<uint8_t> &bytes, const char *name) {
    // Binary mode keeps bytes that look like line ends from being translated. A file of the same
    // name in the temporary directory is replaced.
    std::string path = testing::TempDir() + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

TEST(ModWriter, WritesWhatTheGameLoads) {
    score::Song s = parse(song("mod", fourchannels,
                               "lead @tone C4 C3:20 B5 ^ Eb4~42 [.]59\n"
                               "arp @tone A3+37 [.]63\n"
                               "drums kick [.]63\n"));
    // Starts out empty so that it can be printed even if the loader leaves no message.
    char err[mod_errsize] = "";
    // The path returned by save is a temporary, which lives until the end of this statement and so
    // outlasts the call.
    MOD *m = LoadMod(save(modwriter::write(s), "written.mod").c_str(), err);
    ASSERT_NE(m, nullptr) << err;
    EXPECT_STREQ(m->title, "A Test");
    EXPECT_STREQ(m->sig, "M.K.");
    // Both positions play pattern 0, so the pattern is stored once and the highest pattern number
    // stays 0.
    EXPECT_EQ(m->num_positions, 2);
    EXPECT_EQ(m->ptable[0], 0);
    EXPECT_EQ(m->ptable[1], 0);
    EXPECT_EQ(m->maxpattern, 0);
    // Lengths and loop points are compared in samples, as the song holds them, and not in the
    // 16-bit words a MOD file stores.
    EXPECT_EQ(m->slength[0], s.instruments[0].data.size());
    EXPECT_EQ(m->offset[0], static_cast<uint16_t>(s.instruments[0].loopstart));
    EXPECT_EQ(m->repeat[0], static_cast<uint16_t>(s.instruments[0].looplength));
    EXPECT_EQ(m->volume[0], 40);
    EXPECT_EQ(m->repeat[1], 0) << "the kick does not loop";
    EXPECT_EQ(std::string(m->sample_name[1]), "kick");
    // The song has two instruments, so the third slot must be empty.
    EXPECT_EQ(m->slength[2], 0);
    for (size_t i = 0; i < s.instruments[1].data.size(); i++)
        ASSERT_EQ(m->sdata[1][i], s.instruments[1].data[i]) << i;

    // Cells: sample, period, effect and its parameter.
    auto cell = [&](int row, int channel) {
        // A row is four cells of four bytes. The sample number is split between the high halves of
        // bytes 0 and 2, and the period takes the low half of byte 0 and all of byte 1. The bytes
        // 01 AC 1F 96 give sample 1, period 0x1AC = 428, effect 0xF and parameter 0x96 = 150.
        const uint8_t *b = m->pattern_data[0] + row * 16 + channel * 4;
        return std::vector<int>{(b[0] & 0xF0) | b[2] >> 4, (b[0] & 0x0F) << 8 | b[1], b[2] & 0x0F,
                                b[3]};
    };
    // A cell has room for one effect, and volume, note off, vibrato and arpeggio each take it.
    // Speed and tempo therefore go to the first cells of row 0 that are still free: lead and bass
    // here, as arp has its arpeggio. Both use effect 0xF, where small values mean speed and larger
    // ones tempo. Periods count from the instrument's base note, so the kick at C3 gets the same
    // 428 as the tone at C4, and an octave down doubles it to 856.
    struct Case {
        int row, channel;
        std::vector<int> bytes;
    } cases[] = {
        {0, 0, {1, 428, 0xF, 150}},  // C4 is the reference note; the tempo rides along
        {0, 2, {1, 508, 0x0, 0x37}}, // A3 with its arpeggio
        {0, 1, {0, 0, 0xF, 3}},      // and the speed in the next free cell
        {0, 3, {2, 428, 0x0, 0}},    // the kick at its base note
        {1, 0, {1, 856, 0xC, 20}},   // C3 at volume 20
        {2, 0, {1, 113, 0x0, 0}},    // B5, the top of the three octaves
        {3, 0, {0, 0, 0xC, 0}},      // the note stops
        {4, 0, {1, 360, 0x4, 0x42}}, // Eb4 with vibrato
        {5, 0, {0, 0, 0x0, 0}},      //
        {5, 1, {0, 0, 0x0, 0}},      // an empty cell
    };
    for (const Case &c : cases)
        EXPECT_EQ(cell(c.row, c.channel), c.bytes) << c.row << "," << c.channel;
    // The cell lambda reads the pattern data through m, so the module has to last until the final
    // case is done.
    FreeMod(m);
}

TEST(ModWriter, RefusesWhatAModCannotHold) {
    // A tone with base note C4 reaches from C3 to B5, and C6 and B2 each lie one semitone outside.
    // C4:30+37 needs a volume and an arpeggio in one cell. In the last case three note offs fill
    // the effects of row 0, which leaves only the drums cell free for speed and tempo together.
    struct Case {
        std::string text, message;
    } cases[] = {
        {song("mod", "a b c", ""), "four channels"},
        {song("mod", fourchannels, "lead @tone C6 [.]63\n"), "three octaves"},
        {song("mod", fourchannels, "lead @tone B2 [.]63\n"), "three octaves"},
        {song("mod", fourchannels, "lead @tone C4:30+37 [.]63\n"), "two effects"},
        {song("mod", fourchannels, "lead @tone ^ [.]63\narp @tone ^ [.]63\nbass @tone ^ [.]63\n"),
         "no free effect for speed and tempo"},
    };
    for (const Case &c : cases) {
        try {
            // Parsing happens inside the try as well, but a refusal by the parser would not hold
            // the expected words, so the check below still fails.
            modwriter::write(parse(c.text));
            ADD_FAILURE() << "written: " << c.message;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Reads a little-endian number of up to four bytes, starting with the highest. The bytes BE 40 00
// 00 give 0x40BE = 16574. The index is signed because the loop ends when it drops below 0.
uint32_t number(const std::vector<uint8_t> &b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | b[at + i];
    return v;
}

TEST(S3mWriter, LaysTheFileOut) {
    score::Song s =
        parse(song("s3m", "a b c d e", "a @tone C4 C5:64 ^ D4~42 [.]60\ne kick [.]63\n"));
    const std::vector<uint8_t> f = s3mwriter::write(s);
    // The length is given because the seventh character is the terminating zero, which a plain
    // literal would leave out.
    EXPECT_EQ(std::string(f.begin(), f.begin() + 7), std::string("A Test\0", 7));
    EXPECT_EQ(f[28], 0x1A);
    EXPECT_EQ(f[29], 16);
    EXPECT_EQ(number(f, 32, 2), 2u); // orders
    EXPECT_EQ(number(f, 34, 2), 2u); // instruments
    EXPECT_EQ(number(f, 36, 2), 1u); // patterns
    EXPECT_EQ(number(f, 42, 2), 2u); // unsigned samples
    EXPECT_EQ(std::string(f.begin() + 44, f.begin() + 48), "SCRM");
    EXPECT_EQ(f[49], 3);   // speed
    EXPECT_EQ(f[50], 150); // tempo
    const std::vector<uint8_t> settings(f.begin() + 64, f.begin() + 70);
    // Values 0 to 7 are left channels and 8 to 15 right ones. The song's five channels alternate
    // between the sides, and the sixth slot is switched off with 255.
    EXPECT_EQ(settings, (std::vector<uint8_t>{0, 8, 1, 9, 2, 255})); // left, right, ..., off
    // The orders follow the 64 bytes of header and 32 channel settings, so they start at 96. The
    // two of them put the instrument pointers at 98 and 100, and the pattern pointer at 102.
    EXPECT_EQ(f[96], 0);
    EXPECT_EQ(f[97], 0);

    // The instruments: header, then the sample, unsigned, where it says.
    for (int i = 0; i < 2; i++) {
        const score::Instrument &ins = s.instruments[i];
        // Pointers count in units of 16 bytes, so what they point to must start at a multiple of
        // 16.
        const size_t h = number(f, 98 + 2 * i, 2) * 16;
        EXPECT_EQ(f[h], 1) << "a sample";
        EXPECT_EQ(number(f, h + 16, 4), ins.data.size());
        EXPECT_EQ(number(f, h + 20, 4), static_cast<uint32_t>(ins.loopstart));
        // This field holds the end of the loop rather than its length. As loops run to the end of
        // the sample, the end equals the sample's size.
        EXPECT_EQ(number(f, h + 24, 4), ins.looplength ? ins.data.size() : 0u);
        EXPECT_EQ(f[h + 28], ins.volume);
        EXPECT_EQ(f[h + 31], ins.looplength ? 1 : 0);
        EXPECT_EQ(number(f, h + 32, 4), 16574u);
        EXPECT_EQ(std::string(f.begin() + h + 48, f.begin() + h + 48 + ins.name.size()), ins.name);
        EXPECT_EQ(std::string(f.begin() + h + 76, f.begin() + h + 80), "SCRS");
        // The sample's position has 24 bits, with the highest byte stored before the low 16-bit
        // word. It too counts in units of 16 bytes.
        const size_t data = (f[h + 13] << 16 | number(f, h + 14, 2)) * 16;
        // Makes sure the sample lies inside the file before the loop reads it.
        ASSERT_LE(data + ins.data.size(), f.size());
        for (size_t k = 0; k < ins.data.size(); k++)
            ASSERT_EQ(f[data + k], static_cast<uint8_t>(ins.data[k] + 128)) << i << " " << k;
    }

    // The pattern: its length counts its own two bytes; then the rows.
    const size_t p = number(f, 102, 2) * 16;
    // The first byte of an entry has the channel in its low five bits and flags above: 0x20 for
    // note and instrument, 0x40 for volume, 0x80 for an effect. So 0xA0 is channel 0 with a note
    // and an effect. A note byte is octave and semitone, 0x42 being D-4. A zero ends the row, and
    // a channel with nothing to say is left out.
    const std::vector<uint8_t> first = {
        0x20, 0x40, 1,              // a: C-4, instrument 1
        0x24, 0x40, 2, 0,           // e: the kick at C-4; end of row
        0x60, 0x50, 1, 64, 0,       // a: C-5 at volume 64
        0x20, 254,  0, 0,           // a: note off
        0xA0, 0x42, 1, 8,  0x42, 0, // a: D-4 with vibrato (H)
    };
    // The two bytes skipped are the length word itself.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + p + 2, f.begin() + p + 2 + first.size()), first);
    const size_t length = number(f, p, 2);
    // The list above covers four rows. The other 60 are empty and take just their end byte, which
    // completes the 64.
    EXPECT_EQ(length, 2 + first.size() + 60) << "and 60 empty rows";
    EXPECT_EQ(f[p + length - 1], 0);
}

TEST(S3mWriter, RefusesWhatItCannotHold) {
    struct Case {
        // The channels a to q are seventeen, one too many. The arpeggio parses in an S3M score, so
        // it is the writer that has to turn it down.
        std::string text, message;
    } cases[] = {
        {song("s3m", "a b c d e f g h i j k l m n o p q", ""), "16 channels"},
        {song("s3m", "a", "a @tone A3+37 [.]63\n"), "MOD effect"},
        {song("s3m", "a", "a @tone B8 [.]63\n"), "octaves"},
    };
    for (const Case &c : cases) {
        try {
            s3mwriter::write(parse(c.text));
            ADD_FAILURE() << "written: " << c.message;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
