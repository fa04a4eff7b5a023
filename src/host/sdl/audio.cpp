/*
 * Plays the virtual PC's samples on an SDL audio device. The program puts them in the ring with
 * push, and SDL calls play on a thread of its own, where the stream fills the device's buffer from
 * that ring. Without a device push does nothing.
 */
#include "host/sdl/audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "pc/audio.h"

namespace sdl {
namespace {

// Standard error shut while the sound libraries probe for a device: a
// machine without one would otherwise get a screenful of their complaints.
class QuietStderr {
  public:
    // The duplicate keeps the real standard error for the destructor to put back. The flush comes
    // before the switch so that text already buffered is not lost to /dev/null.
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

  private:
    int saved_;
};

} // namespace

Audio::Audio() {
    SDL_AudioSpec got{};
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(pc::audio_rate());
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = device_samples;
        want.callback = play;
        want.userdata = this;
        // No changes to the format are allowed, so SDL converts where needed and play can count on
        // 16-bit mono.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    }
    const char *driver = SDL_GetCurrentAudioDriver();
    if (!device_ || (driver && std::string(driver) == "dummy"))
        std::fprintf(stderr, "tumblox: no sound device, the game plays silent\n");
    if (!device_) {
        // The destructor returns early without a device, so the subsystem is given back here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    buffer_ = got.samples;
    // SDL opens a device paused; callbacks start here.
    SDL_PauseAudioDevice(device_, 0);
}

Audio::~Audio() {
    if (!device_) return;
    // Closed first, so that no callback uses the ring or the stream while they are destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::push(const int16_t *samples, std::size_t count) {
    if (device_) ring_.push(samples, count);
}

void Audio::play(void *self, uint8_t *stream, int bytes) {
    auto *audio = static_cast<Audio *>(self);
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    audio->stream_.fill(audio->ring_, reinterpret_cast<int16_t *>(stream),
                        static_cast<std::size_t>(bytes) / sizeof(int16_t), now);
}

} // namespace sdl
