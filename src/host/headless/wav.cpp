/*
 * Writes 16-bit mono samples to a WAV file through a 64 KiB buffer. The constructor puts a header
 * for zero samples in the buffer, write() appends samples and flushes as it fills, and finish()
 * flushes the rest, rewrites the header with the real count and commits the file.
 */
#include "host/headless/wav.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace headless {
namespace {

constexpr uint16_t channels = 1, bits = 16, block = channels * bits / 8;
constexpr std::size_t header_bytes = 44;
constexpr std::size_t buffer_bytes = 1 << 16;

// The header of a file of `samples` samples, into at[0 .. header_bytes).
void header(uint8_t *at, uint32_t samples, uint32_t rate) {
    // wav_max_samples keeps this and the 36 added below within 32 bits. For 100 samples the sizes
    // are 200 and 236.
    const uint32_t data_bytes = samples * block;
    auto put = [&at](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(v >> (8 * i));
    };
    auto tag = [&at](const char(&name)[5]) {
        std::memcpy(at, name, 4);
        at += 4;
    };
    tag("RIFF");
    put(36 + data_bytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * block, 4);
    put(block, 2);
    put(bits, 2);
    tag("data");
    put(data_bytes, 4);
}

} // namespace

WavWriter::WavWriter(const std::string &name, uint32_t rate, std::size_t max_samples)
    : file_(name), rate_(rate), max_samples_(std::min(max_samples, wav_max_samples)),
      buffer_(buffer_bytes) {
    header(buffer_.data(), 0, rate); // completed at finish()
    used_ = header_bytes;
}

void WavWriter::write(const int16_t *samples, std::size_t count) {
    // Cannot wrap: kept_ grows by at most `room`, so it never passes max_samples_.
    const std::size_t room = max_samples_ - kept_;
    if (count > room && !cut_) {
        cut_ = true;
        std::fprintf(
            stderr,
            "tumblox: the WAV capture is full (the format's limit); later sound is left out\n");
    }
    count = std::min(count, room);
    kept_ += count;
    while (count) {
        // The header takes 44 bytes of the first buffer, which leaves room for 32746 samples.
        const std::size_t n = std::min(count, (buffer_bytes - used_) / block);
        uint8_t *at = buffer_.data() + used_;
        for (std::size_t i = 0; i < n; ++i) {
            const auto s = static_cast<uint16_t>(samples[i]);
            at[2 * i] = static_cast<uint8_t>(s);
            at[2 * i + 1] = static_cast<uint8_t>(s >> 8);
        }
        used_ += n * block;
        samples += n;
        count -= n;
        // Flushing once no whole sample fits makes `n` at least 1 on the next pass, so the loop
        // ends.
        if (used_ + block > buffer_bytes) flush();
    }
}

bool WavWriter::flush() {
    const bool ok = file_.write(buffer_.data(), used_);
    used_ = 0;
    return ok;
}

bool WavWriter::finish() {
    uint8_t head[header_bytes];
    header(head, static_cast<uint32_t>(kept_), rate_);
    // The order matters: the commit comes last and is not reached when the flush or the header
    // fails.
    return flush() && file_.write_at(0, head, header_bytes) && file_.commit();
}

} // namespace headless
