// Reading WAVE files: pieces, sample conversion and the files refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/wav.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// Lowest byte first, as RIFF stores its numbers. The brace list gives a string of exactly four
// characters, so zero bytes are kept.
std::string le32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// A RIFF file with a format chunk of `format_length` bytes (rates 22050 and
// 70000, which has bits above 16) and a data chunk claiming `data_length`.
std::string wavefile(const std::string &samples, uint32_t format_length = 16,
                     uint32_t data_length = UINT32_MAX, const std::string &form = "WAVE") {
    // The explicit length 4 is needed because the literal holds zero bytes; without it the string
    // would end after the first character. The 12 bytes built here are then cut or padded with
    // 0x7f to the requested length.
    std::string format = std::string("\x01\x00\x01\x00", 4) + le32(22050) + le32(70000);
    format.resize(format_length, '\x7f');
    // UINT32_MAX means "claim the true size"; another value lets a test claim more or less than
    // the file holds. The RIFF length itself stays 0, and the files are still accepted with it.
    if (data_length == UINT32_MAX) data_length = static_cast<uint32_t>(samples.size());
    return "RIFF" + le32(0) + form + "fmt " + le32(format_length) + format + "data" +
           le32(data_length) + samples;
}

class WaveLoad : public ::testing::Test {
  protected:
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array, and each test
    // gets a directory of its own.
    void SetUp() override {
        pc::reset();
        resetwav();
        char pattern[] = "/tmp/tumblox-wave-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string put(const std::string &bytes) {
        std::string name = dir_ + "/effect.wav";
        // The stream is a temporary that is closed at the end of this statement, so the bytes are
        // on disk before the name is returned. Each call overwrites the previous file.
        std::ofstream(name, std::ios::binary) << bytes;
        return name;
    }

    std::string dir_;
    char message[wave_message_size] = "";
};

TEST_F(WaveLoad, RefusedFilesSayWhyAndKeepNothing) {
    struct Case {
        const char *what;
        std::string bytes;
        const char *message; // after the file name
    };
    // wavefile("") is 44 bytes long: cutting it at 26 leaves 6 bytes of the format chunk, and
    // cutting it at 38 leaves 2 bytes of the data header. In the second-piece case the first 64000
    // bytes load and the one byte after them is missing.
    const Case cases[] = {
        {"form type not WAVE", wavefile("abc", 16, UINT32_MAX, "AVI "), " is not a WAVE file"},
        {"shorter than a RIFF header", "RIFF", " is not a WAVE file"},
        {"format chunk of 10 bytes", wavefile("abc", 10),
         " has a format chunk too short to hold its rates"},
        {"data chunk of length 0", wavefile("", 16, 0), " holds no samples"},
        {"data chunk cut short", wavefile(std::string(100, 'x'), 16, 101), " is cut short"},
        {"second piece cut short", wavefile(std::string(64000, 'x'), 16, 64001), " is cut short"},
        {"ends inside the format chunk", wavefile("").substr(0, 26), " is cut short"},
        {"no data chunk header", wavefile("").substr(0, 38), " is cut short"},
    };
    for (const Case &c : cases) {
        std::string name = put(c.bytes);
        // Measured again for each case, so a piece left allocated by a refusal shows up against
        // the case that caused it. The unchanged waveidseed shows that a refused file uses up no
        // id.
        uint32_t free_before = farcoreleft();
        EXPECT_EQ(LoadWave(name.c_str(), message), nullptr) << c.what;
        EXPECT_EQ(std::string(message), name + c.message) << c.what;
        EXPECT_EQ(farcoreleft(), free_before) << c.what;
        EXPECT_EQ(waveidseed, -1) << c.what;
    }
}

TEST_F(WaveLoad, MissingFileAndFullHeap) {
    EXPECT_EQ(LoadWave("nosuch.wav", message), nullptr);
    EXPECT_STREQ(message, "Cannot open file nosuch.wav");

    // Room for the first piece but not the second.
    std::string name = put(wavefile(std::string(70000, 'x')));
    // 70000 samples need pieces of 64000 and 6000 bytes. Once the first is loaded, about 100 bytes
    // remain beside the second WAVE record, so the load fails midway and has to give the first
    // piece back.
    pc::set_heap_limit(64000 + 2 * sizeof(WAVE) + 100);
    EXPECT_EQ(LoadWave(name.c_str(), message), nullptr);
    EXPECT_STREQ(message, "Out of memory");
    EXPECT_EQ(farcoreleft(), 64000 + 2 * sizeof(WAVE) + 100);
}

TEST_F(WaveLoad, LongDataIsCutIntoPiecesOfOneSequence) {
    std::string samples(150000, '\0');
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<char>(i * 7);
    std::string name = put(wavefile(samples));
    WAVE *first = LoadWave(name.c_str(), message);
    ASSERT_NE(first, nullptr);
    // 150000 = 64000 + 64000 + 22000. Every piece carries the total in sample_size and its own
    // share in chunk_size.
    const uint32_t sizes[] = {64000, 64000, 22000};
    WAVE *w = first;
    uint32_t at = 0;
    for (uint32_t size : sizes) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->chunk_size, size);
        EXPECT_EQ(w->sample_size, 150000u);
        EXPECT_EQ(w->id, -1);
        EXPECT_EQ(w->head, first);
        EXPECT_EQ(w->sample_rate, 22050);
        // The field keeps the low 16 bits: 70000 - 65536 = 4464.
        EXPECT_EQ(w->byte_rate, 70000 & 0xFFFF);
        // A stride of 997 samples the piece without comparing all its bytes; being odd, it runs
        // through varied values of the 256-byte pattern.
        for (uint32_t i = 0; i < size; i += 997)
            ASSERT_EQ(w->data[i], static_cast<int8_t>(samples[at + i] + 128)) << at + i;
        at += size;
        w = w->next;
    }
    EXPECT_EQ(w, nullptr);
    // Ids count down from -1, and the three pieces together took just one.
    EXPECT_EQ(waveidseed, -2);
    WAVE *second = LoadWave(name.c_str(), message);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id, -2);
    // Freeing the head releases its whole sequence: the heap is back at its full limit after two
    // calls for six pieces.
    FreeWave(first);
    FreeWave(second);
    EXPECT_EQ(farcoreleft(), pc::default_heap_limit);
}

TEST_F(WaveLoad, UnsignedBytesBecomeSigned) {
    // The extra bytes of a 20-byte format chunk are skipped; a chunk
    // claiming more than 240 bytes is read as 240.
    std::string bytes = std::string("\x00\x80\xff", 3);
    // The chunk really holds 240 bytes, but its length field, at offset 16 after "RIFF", the file
    // length, "WAVE" and "fmt ", is made to say 300. The data header is found only if the reader
    // stops after 240.
    std::string claims_300 = wavefile(bytes, 240);
    claims_300.replace(16, 4, le32(300));
    for (const std::string &file : {wavefile(bytes, 20), claims_300}) {
        WAVE *w = LoadWave(put(file).c_str(), message);
        ASSERT_NE(w, nullptr) << message;
        ASSERT_EQ(w->chunk_size, 3u);
        EXPECT_EQ(w->data[0], -128);
        EXPECT_EQ(w->data[1], 0);
        EXPECT_EQ(w->data[2], 127);
        FreeWave(w);
    }
}

TEST_F(WaveLoad, MemoryPiecesJoinASequence) {
    static const int8_t a[10] = {}, b[5] = {};
    WAVE *head = LoadWaveFromMemory(nullptr, a, 10);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->id, -1);
    EXPECT_EQ(head->head, head);
    // The piece points at the caller's samples instead of copying them, so they must outlive it.
    EXPECT_EQ(head->data, a);
    WAVE *tail = LoadWaveFromMemory(head, b, 5);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(head->next, tail);
    EXPECT_EQ(tail->head, head);
    EXPECT_EQ(tail->id, -1);
    // Adding the second piece also updates the total in the head: 10 + 5 = 15.
    EXPECT_EQ(head->sample_size, 15u);
    EXPECT_EQ(tail->sample_size, 15u);
    EXPECT_EQ(tail->chunk_size, 5u);
    EXPECT_EQ(waveidseed, -2);
    EXPECT_NE(waveaddress(head), waveaddress(tail));
    EXPECT_LT(waveaddress(head), 0);
    EXPECT_LT(waveaddress(tail), 0);

    // The samples need no heap, but the WAVE record does, so an empty heap still makes the call
    // fail.
    pc::set_heap_limit(0);
    EXPECT_EQ(LoadWaveFromMemory(nullptr, a, 10), nullptr);
}

} // namespace
