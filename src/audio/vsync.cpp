// The VGA retrace wait that cooperates with the sound interrupt, and the
// measurement of the frame period in sound interrupts.
#include "audio/sb.h"
#include "audio/timer.h"

namespace {

constexpr uint16_t input_status = 0x3DA;
constexpr uint8_t retrace_bit = 0x08;

bool inretrace() {
    return inportb(input_status) & retrace_bit;
}

} // namespace

void retracecheck() {
    if (sync_on && inretrace()) vsyncclock = 1000;
}

// A count of 0 checks only when the counter passes 0 (the one multiple of 0).
void retracecount() {
    if (!sync_on) return;
    uint16_t before = syncbytecount++;
    if (bytes_per_synccheck ? before % bytes_per_synccheck == 0 : before == 0) retracecheck();
}

void GadwickVSync() {
    while (!inretrace())
        if (vsyncclock > vsync_toolong) break;
    while (inretrace()) {
    }
    vsyncclock = 0;
}

void TimeVSync() {
    constexpr int frames = 30;
    vsync_toolong = 5;
    vsyncclock = 0;
    GadwickVSync();
    uint32_t sum = 0;
    for (int i = 0; i < frames; i++) {
        TimerOn();
        GadwickVSync();
        sum += TimerOff();
    }
    uint32_t mean = sum / frames;
    if (mean < 100) mean = 17000;
    vsync_toolong = static_cast<uint16_t>(mean * sample_rate / 1193000 / dma_bufferlen + 1);
}
