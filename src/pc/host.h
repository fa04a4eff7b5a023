// What a host (a window, or none) does for the virtual PC. The machine
// calls it from yield points only, on the program's one thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pc {

class Host {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~Host() = default;

    // Rows y1..y2 of the screen changed since the last call (text rows in
    // text mode): show the frame (vga.h). Checked 70 times a virtual second.
    virtual void present(int y1, int y2) = 0;
    // Feed what the user did since the last call (feed_keyboard); may end
    // the run by throwing Exit.
    virtual void poll_input() = 0;
    // The audio rendered since the last call (audio.h format).
    virtual void audio_out(const int16_t *samples, std::size_t count) = 0;

    // Wall clock and sleep for real-time pacing. A host with its own event
    // loop may wake early for input.
    virtual Clock::time_point wall_now();
    virtual void sleep_until(Clock::time_point when);
};

// Runs a program's own shutdown after its host ended it from outside (a
// window closed, a time limit reached); returns the exit code the run ends
// with: `code`, or the shutdown's own dosexit code.
int finish(void (*shutdown)(), int code);

// Installs the host (null: none) and starts its 70 Hz service. The host
// it replaces is first given the audio rendered since its last frame.
void set_host(Host *host);

constexpr uint32_t host_frame_hz = 70;

} // namespace pc
