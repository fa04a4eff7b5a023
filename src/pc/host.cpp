// The host's service, run from a device event 70 times a virtual second:
// input, audio and a present when the screen changed. The screen is also
// presented, and the audio handed over, whenever the program waits for the
// wall clock: what it has drawn by then is shown without waiting for the
// next service.
#include <thread>

#include "pc/host.h"
#include "pc/internal.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {
namespace {

Host *current = nullptr;
uint64_t frame_due = 0;
EventId frame_event;

void present_changes() {
    int y1, y2;
    if (vga_take_dirty(&y1, &y2)) current->present(y1, y2);
}

void host_frame() {
    frame_due += pit_hz / host_frame_hz;
    frame_event = schedule(frame_due, host_frame);
    current->poll_input();
    detail::audio_flush(*current);
    present_changes();
}

} // namespace

Host::Clock::time_point Host::wall_now() {
    return Clock::now();
}

void Host::sleep_until(Clock::time_point when) {
    std::this_thread::sleep_until(when);
}

int finish(void (*shutdown)(), int code) {
    if (!shutdown) return code;
    try {
        shutdown();
    } catch (const Exit &e) {
        return e.code;
    }
    return code;
}

void set_host(Host *host) {
    cancel(frame_event);
    if (current) detail::audio_flush(*current); // the samples since its last frame
    current = host;
    if (!host) return;
    detail::wall_rebase();
    frame_due = detail::time;
    frame_event = schedule(frame_due, host_frame);
}

namespace detail {

std::chrono::steady_clock::time_point host_clock_now() {
    return current ? current->wall_now() : std::chrono::steady_clock::now();
}

// The audio so far goes to the host before each sleep, not only once a
// frame, so its sound device can be fed with little delay; a long sleep
// hands it over in slices as the wall clock reaches it.
void host_sleep_until(std::chrono::steady_clock::time_point when) {
    if (!current) {
        std::this_thread::sleep_until(when);
        return;
    }
    constexpr auto slice = std::chrono::milliseconds(2);
    present_changes();
    for (auto at = current->wall_now() + slice; at < when; at += slice) {
        audio_flush(*current);
        current->sleep_until(at);
    }
    audio_flush(*current);
    current->sleep_until(when);
}

void reset_host() {
    current = nullptr;
}

} // namespace detail
} // namespace pc
