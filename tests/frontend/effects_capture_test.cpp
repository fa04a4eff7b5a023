// A whole game heard: a human and a computer player, the audio out saved
// with --wav, and each piece's lock found in it at the time it locked.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sb.h"
#include "audio/timer.h"
#include "audio/wav.h"
#include "engine/gameseg.h"
#include "engine/pieces.h"
#include "engine/playgame.h"
#include "engine/records.h"
#include "host/headless/run.h"
#include "io/frameclock.h"
#include "screens.h"
#include "sfx/sfx.h"

namespace {

constexpr double audio_rate = 44100;

// The start-up key, PLAY, then the human drops a piece every half second
// until `seconds`.
std::string gamescript(int seconds) {
    std::string s = "500 tap Enter\n1500 tap Enter\n";
    for (int ms = 3000; ms < seconds * 1000; ms += 500) s += std::to_string(ms) + " tap Space\n";
    return s;
}

// The locks of the run: a player's falling piece turns to type 255 in the
// frame that writes it into the pit (after it was dealt one).
struct Lock {
    double seconds;
    int slot;
};
std::vector<Lock> locks;
uint8_t lasttype[4];
bool dealt[4];
pc::EventId watching;

void watchlocks() {
    for (int slot = 0; slot < 4; slot++) {
        if (!person[slot]) continue;
        uint8_t type = person[slot]->active.type;
        if (type != 255 && lasttype[slot] == 255) dealt[slot] = true;
        if (type == 255 && lasttype[slot] != 255 && dealt[slot])
            locks.push_back({static_cast<double>(pc::now()) / pc::pit_hz, slot});
        lasttype[slot] = type;
    }
    watching = pc::schedule(pc::now() + pc::pit_hz / 1000, watchlocks);
}

// The speaker tone of a lock in `slot`, as the timer divides its clock.
double tonehz(int slot) {
    const unsigned hz = 200 + 5 * slot;
    return double{pc::pit_hz} / (pc::pit_hz / hz);
}

void watchedgame() {
    watchlocks();
    gamemain();
}

isr_t capturehandler; // in place of the mixing interrupt, when set

class EffectsCapture : public screens::Screens {
  protected:
    // A run with the given configuration (and roster: as shipped when
    // empty); the samples of its capture.
    std::vector<int16_t> capture(const std::string &config, const std::string &wavname,
                                 const std::string &roster = "", int seconds = 16) {
        writefile("tumblox.cfg", config);
        // As shipped: the first run writes its key into the title picture.
        for (const char *f : {"players.cfg", "title.pcx"})
            std::filesystem::copy_file(screens::datadir() / f, f,
                                       std::filesystem::copy_options::overwrite_existing);
        if (!roster.empty()) writefile("players.cfg", roster);
        writefile("keys.txt", gamescript(seconds - 2));
        std::remove("hiscores.dat");
        pc::reset();
        resetgame();
        resetsb();
        resetwav();
        if (capturehandler) handlerint = capturehandler;
        resetsounds();
        locks.clear();
        std::fill(std::begin(lasttype), std::end(lasttype), 0);
        std::fill(std::begin(dealt), std::end(dealt), false);
        common::Options options;
        options.headless = true;
        options.script = "keys.txt";
        options.max_seconds = seconds;
        options.wav = wavname;
        testing::internal::CaptureStdout();
        EXPECT_EQ(headless::run(options, watchedgame), 0);
        testing::internal::GetCapturedStdout();
        pc::cancel(watching);
        std::string bytes = readfile(wavname);
        std::vector<int16_t> samples((bytes.size() - 44) / 2);
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
        return samples;
    }

    // Root mean square of the capture from `from` for `seconds`.
    static double loudness(const std::vector<int16_t> &s, double from, double seconds) {
        size_t first = static_cast<size_t>(from * audio_rate),
               n = static_cast<size_t>(seconds * audio_rate);
        double sum = 0;
        for (size_t i = first; i < first + n && i < s.size(); i++)
            sum += static_cast<double>(s[i]) * s[i];
        return std::sqrt(sum / n);
    }
};

// The first sample from `from` on louder than `level`, in seconds after
// `from`; -1 when there is none within `seconds`.
double onset(const std::vector<int16_t> &s, double from, double seconds, int level) {
    size_t first = static_cast<size_t>(from * audio_rate);
    for (size_t i = first; i < first + static_cast<size_t>(seconds * audio_rate) && i < s.size();
         i++)
        if (std::abs(s[i]) > level) return static_cast<double>(i - first) / audio_rate;
    return -1;
}

TEST_F(EffectsCapture, EachLockIsHeardOnTheCardAtItsFrame) {
    std::vector<int16_t> heard = capture("", "card.wav");
    ASSERT_GE(locks.size(), 15u);
    int silentbefore = 0;
    for (const Lock &lock : locks) {
        // Mixed by the next interrupt, played by the one after: within two
        // half-buffers (2.9 ms each at 22222 Hz).
        double start = onset(heard, lock.seconds, 0.03, 500);
        EXPECT_GE(start, 0) << lock.seconds;
        EXPECT_LT(start, 0.012) << lock.seconds;
        // The thud peaks at 48 of 127, played at 20 % to 79 %; a card step
        // is 128 in the capture.
        EXPECT_GT(loudness(heard, lock.seconds, 0.03), 300) << lock.seconds;
        silentbefore += loudness(heard, lock.seconds - 0.02, 0.02) == 0;
    }
    // Most locks come after a quiet moment, so what starts there is theirs.
    EXPECT_GT(silentbefore, static_cast<int>(locks.size()) * 3 / 4);

    std::vector<Lock> first = locks;
    capture("", "again.wav");
    EXPECT_TRUE(readfile("again.wav") == readfile("card.wav"));
    ASSERT_EQ(locks.size(), first.size());
    for (size_t i = 0; i < locks.size(); i++) EXPECT_EQ(locks[i].seconds, first[i].seconds);
}

TEST_F(EffectsCapture, EachLockIsASpeakerToneOfItsSlot) {
    std::vector<int16_t> heard = capture("PCSOUND\n", "speaker.wav");
    ASSERT_GE(locks.size(), 15u);
    for (const Lock &lock : locks) {
        // The tone sounds for the rest of the frame: find two flips of the
        // square wave and time the half period between them.
        const size_t from = static_cast<size_t>(lock.seconds * audio_rate);
        std::vector<size_t> flips;
        for (size_t i = from + 1; i < from + 600 && i < heard.size() && flips.size() < 2; i++)
            if (heard[i - 1] != 0 && heard[i] != 0 && (heard[i - 1] < 0) != (heard[i] < 0))
                flips.push_back(i);
        ASSERT_EQ(flips.size(), 2u) << lock.seconds;
        EXPECT_LT(flips[0] - from, 600u);
        const double half = audio_rate / (2 * tonehz(lock.slot));
        EXPECT_NEAR(static_cast<double>(flips[1] - flips[0]), half, 1.2)
            << lock.seconds << " slot " << lock.slot;
    }
}

// Four players' effects at once, each a sample as loud as the card goes,
// are turned down together rather than clipped: no mix of the effects goes
// beyond the card's bytes, and nothing reaches the 16-bit limits.
int clipped; // mixed samples beyond 0..255, which the card's bytes cannot hold

void countclippingint() {
    for (int i = 0; i < dma_bufferlen; i++) clipped += mix_buffer[i] < 0 || mix_buffer[i] > 255;
    sbint(); // plays what was mixed last time, and mixes the next
}

TEST_F(EffectsCapture, FourPlayersEffectsDoNotClip) {
    std::string roster = "PLAYER 0\nNAME You\nCONTROLTYPE H\nKEYS 63 64 65 39 2C 62 2F 1E\n";
    for (int slot = 1; slot < 4; slot++)
        roster += "PLAYER " + std::to_string(slot) + "\nNAME Master " + std::to_string(slot) +
                  "\nCONTROLTYPE C\nKEYS 47 49 4C 4B 48 4D 4E 4F\nSMARTS 10\n";
    clipped = 0;
    capturehandler = countclippingint;
    std::vector<int16_t> heard = capture("", "four.wav", roster, 30);
    capturehandler = nullptr;
    EXPECT_GT(locks.size(), 100u) << "four players at work";
    EXPECT_EQ(clipped, 0);
    const auto [low, high] = std::minmax_element(heard.begin(), heard.end());
    EXPECT_GT(*low, -32768);
    EXPECT_LT(*high, 32767);
}

} // namespace
