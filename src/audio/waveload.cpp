// WAVE records: pieces read from a RIFF file (unsigned 8-bit samples made
// signed, cut into pieces of 64000) or wrapped around samples in memory.
#include "audio/waveload.h"

#include <cstring>

#include "pc/dos.h"
#include "pc/dosfile.h"

// The id the next sequence gets; counting down keeps wave ids negative.
int32_t waveidseed = -1;

namespace {

// Largest format chunk read; the rest of a longer one is skipped.
constexpr uint32_t max_format_chunk = 240;
// Format tag, channels, sample rate and byte rate.
constexpr uint32_t min_format_chunk = 12;

WAVE *newwave() {
    return static_cast<WAVE *>(farmalloc(sizeof(WAVE)));
}

bool readbytes(std::FILE *file, void *to, std::size_t n) {
    return std::fread(to, 1, n, file) == n;
}

// Little-endian 32-bit and 16-bit fields.
bool read32(std::FILE *file, uint32_t &value) {
    uint8_t b[4];
    if (!readbytes(file, b, 4)) return false;
    // The top byte is widened first because, as an int, a value of 0x80 or more would be shifted
    // into the sign bit. The bytes 10 27 00 00 (hex) give 10000.
    value = b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24;
    return true;
}

bool read16(std::FILE *file, uint16_t &value) {
    uint8_t b[2];
    if (!readbytes(file, b, 2)) return false;
    value = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

struct Format {
    uint16_t sample_rate;
    uint16_t byte_rate;
};

// The header up to the data chunk's length. Null when it is whole and
// acceptable, else the message (with one %s for the name).
const char *readheader(std::FILE *file, Format &format, uint32_t &length) {
    uint32_t riff, riff_length, tag, chunk;
    uint16_t format_tag, channels;
    char form[4];
    if (!read32(file, riff) || !read32(file, riff_length) || !readbytes(file, form, 4) ||
        std::memcmp(form, "WAVE", 4) != 0)
        return "%s is not a WAVE file";
    if (!read32(file, tag) || !read32(file, chunk)) return "%s is cut short";
    if (chunk > max_format_chunk) chunk = max_format_chunk;
    if (chunk < min_format_chunk) return "%s has a format chunk too short to hold its rates";
    uint32_t rate, byte_rate;
    // The chain of || reads the fields in file order and stops at the first failure. Of a 16-byte
    // format chunk, 12 bytes are read and 4 skipped. fseek can succeed beyond the end of the file;
    // the reads after it catch that.
    if (!read16(file, format_tag) || !read16(file, channels) || !read32(file, rate) ||
        !read32(file, byte_rate) || std::fseek(file, chunk - min_format_chunk, SEEK_CUR) != 0 ||
        !read32(file, tag) || !read32(file, length))
        return "%s is cut short";
    if (length == 0) return "%s holds no samples";
    format = {static_cast<uint16_t>(rate), static_cast<uint16_t>(byte_rate)};
    return nullptr;
}

// The message buffer must hold wave_message_size bytes; a longer text is cut to fit.
void sayabout(char *message, const char *text, const char *name) {
    std::snprintf(message, wave_message_size, text, name);
}

} // namespace

// Pieces are linked as they are read: 150000 samples become 64000, 64000 and 22000. The file stays
// open on success and failure alike, for the caller to close.
WAVE *readwave(std::FILE *file, const char *name, char *message) {
    Format format;
    uint32_t length;
    if (const char *fault = readheader(file, format, length)) {
        sayabout(message, fault, name);
        return nullptr;
    }
    WAVE *first = newwave();
    WAVE *wave = first;
    uint32_t left = length;
    const char *fault = nullptr;
    while (wave) {
        uint32_t piece = left < wave_piece ? left : wave_piece;
        auto *samples = static_cast<uint8_t *>(farmalloc(piece + 1));
        if (!samples) break;
        // Stored before the read, so that FreeWave can release the buffer if the read fails.
        wave->data = reinterpret_cast<int8_t *>(samples);
        if (!readbytes(file, samples, piece)) {
            fault = "%s is cut short";
            break;
        }
        // Adding 128 modulo 256 moves the midpoint to zero: 128 becomes 0, 255 becomes 127, and 0
        // becomes -128 when read as int8_t.
        for (uint32_t i = 0; i < piece; i++) samples[i] = static_cast<uint8_t>(samples[i] + 128);
        wave->id = waveidseed;
        wave->sample_rate = format.sample_rate;
        wave->byte_rate = format.byte_rate;
        wave->chunk_size = piece;
        wave->sample_size = length;
        wave->head = first;
        left -= piece;
        if (left == 0) {
            // Only a completed sequence uses up an id.
            waveidseed--;
            return first;
        }
        wave->next = newwave();
        wave = wave->next;
    }
    // With no fault set, it was an allocation that failed, possibly that of the very first record.
    sayabout(message, fault ? fault : "Out of memory", name);
    FreeWave(first);
    return nullptr;
}

WAVE *LoadWave(const char *filename, char *message) {
    std::FILE *file = std::fopen(dospath(filename).c_str(), "rb");
    if (!file) {
        sayabout(message, "Cannot open file %s", filename);
        return nullptr;
    }
    WAVE *wave = readwave(file, filename, message);
    std::fclose(file);
    return wave;
}

// The wave keeps the caller's pointer, not a copy, and FreeWave hands it to farfree, so the
// samples must be a farmalloc block that nothing else frees.
WAVE *LoadWaveFromMemory(WAVE *head, const int8_t *samples, uint32_t length) {
    WAVE *wave = newwave();
    if (!wave) return nullptr;
    wave->chunk_size = length;
    wave->data = samples;
    wave->next = nullptr;
    if (!head) {
        wave->id = waveidseed--;
        wave->head = wave;
        wave->sample_size = length;
        return wave;
    }
    uint32_t total = head->sample_size + length;
    WAVE *last = head;
    // Each piece carries the total, so adding 500 samples to 1000 writes 1500 into all of them.
    // This needs head to be the first piece.
    for (WAVE *w = head; w; w = w->next) {
        w->sample_size = total;
        last = w;
    }
    last->next = wave;
    wave->sample_rate = head->sample_rate;
    wave->byte_rate = head->byte_rate;
    wave->id = head->id;
    wave->sample_size = total;
    wave->head = head;
    return wave;
}

// Pass the head: from a later piece on, the earlier ones would keep a link to freed memory.
// Effects using the wave must have ended, since their tokens point at its records and samples.
void FreeWave(WAVE *wave) {
    while (wave) {
        WAVE *next = wave->next;
        farfree(const_cast<int8_t *>(wave->data));
        farfree(wave);
        wave = next;
    }
}
