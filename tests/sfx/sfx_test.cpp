// The game's sound calls on the card and on the speaker.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/mod.h"
#include "audio/s3m.h"
#include "audio/sb.h"
#include "audio/timer.h"
#include "audio/wav.h"
#include "engine/random.h"
#include "frontend/config.h"
#include "sfx/sdata.h"
#include "support/sounds.h"

namespace {

class Sfx : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        resettimer();
        resetwav();
        initwav();
        resetsounds();
        // The fixed seed makes the random loudness and the random celebration effects repeatable
        // from run to run.
        seedrandom(99);
        sample_rate = 22000;
        soundon = 1;
        soundtype = sound_blaster;
        setsounds();
    }
    void TearDown() override { resetsounds(); }
};

TEST_F(Sfx, BuiltInEffectsBecomeWaveRecords) {
    uint32_t total = 0;
    for (int n = 0; n < builtin_sounds; n++) {
        ASSERT_NE(soundbite[n], nullptr);
        // The record points at the built-in sample data itself, not at a copy. Ids run downwards
        // from -1, so effect 0 has -1 and effect 4 has -5.
        EXPECT_EQ(soundbite[n]->data, soundsamples[n].data);
        EXPECT_EQ(soundbite[n]->chunk_size, soundsamples[n].size);
        EXPECT_EQ(soundbite[n]->id, -1 - n);
        total += soundsamples[n].size;
    }
    EXPECT_EQ(total, 86760u);
    for (int n = builtin_sounds; n < 50; n++) EXPECT_EQ(soundbite[n], nullptr);
}

// The level is the volume percentage of 32, cut to a whole number: 120 gives 38.4, so 38. The step
// is how far the sample advances per output sample, in 1/256ths: at 22000 Hz pitch 100 gives 128,
// half a sample, and pitch 45 gives 57.6, so 57.
TEST_F(Sfx, PitchAndVolumeBecomeStepAndLevel) {
    struct Case {
        int vol, freq, volume, step;
    };
    const Case cases[] = {
        {100, 100, 32, 128}, {120, 200, 38, 256}, {50, 45, 16, 57},
        {20, 350, 6, 448},   {0, 0, 43, 256}, // the engine's defaults
    };
    for (const Case &c : cases) {
        // Empties the play list, so that each case hears only its own effect.
        initwav();
        dosound(5, c.vol, c.freq);
        EXPECT_EQ(playlist(), (std::vector<HeardEffect>{{5, c.volume, c.step}}))
            << c.vol << " " << c.freq;
    }
    // Half the output rate needs twice the step to keep the same pitch: 128 becomes 256.
    sample_rate = 11000; // the step follows the mixer's rate
    initwav();
    dosound(5, 100, 100);
    EXPECT_EQ(playlist(), (std::vector<HeardEffect>{{5, 32, 256}}));
}

TEST_F(Sfx, SoundOffOrNoSoundPlaysNothing) {
    soundon = 0;
    dosound(3, 100, 100);
    sticksound(0);
    menuclicksound(350);
    pcsound(1000);
    for (int16_t type : {sound_blaster, sound_speaker}) {
        soundtype = type;
        playeffect(3, 100, 100, 1000);
    }
    EXPECT_TRUE(playlist().empty());
    EXPECT_EQ(speakerhz(), 0);

    // The other way to be silent: sound is switched on, but no device is chosen.
    soundon = 1;
    soundtype = sound_none;
    sticksound(0);
    menuclicksound(350);
    playeffect(3, 100, 100, 1000);
    EXPECT_TRUE(playlist().empty());
    EXPECT_EQ(speakerhz(), 0);
}

// The sample with its volume and pitch on the card, the tone on the
// speaker, never both.
TEST_F(Sfx, AnEffectPlaysOnTheDeviceInUse) {
    playeffect(5, 120, 200, 4500);
    EXPECT_EQ(playlist(), (std::vector<HeardEffect>{{5, 38, 256}}));
    EXPECT_EQ(speakerhz(), 0);

    initwav();
    soundtype = sound_speaker;
    playeffect(5, 120, 200, 4500);
    EXPECT_TRUE(playlist().empty());
    EXPECT_NEAR(speakerhz(), tonehz(4500), 4.5);
}

TEST_F(Sfx, EachSlotLocksAtItsOwnPitchWithVaryingLoudness) {
    // Slot p locks at pitch 150 + 50 * p; at 22000 Hz that is 1.28 steps per unit of pitch, so 150
    // gives 192 and 300 gives 384.
    const int steps[4] = {192, 256, 320, 384};
    std::vector<int> volumes;
    for (int round = 0; round < 40; round++) {
        for (int p = 0; p < 4; p++) {
            initwav();
            sticksound(p);
            std::vector<HeardEffect> heard = playlist();
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].effect, 17);
            EXPECT_EQ(heard[0].step, steps[p]);
            volumes.push_back(heard[0].volume);
        }
    }
    // The 160 seeded draws have to reach both ends of the 20 to 79 % range, levels 6 and 25. Level
    // 25 comes from 79 % alone, since 78 % already cuts down to 24.
    EXPECT_EQ(*std::min_element(volumes.begin(), volumes.end()), 20 * 32 / 100);
    EXPECT_EQ(*std::max_element(volumes.begin(), volumes.end()), 79 * 32 / 100);

    soundtype = sound_speaker;
    for (int p = 0; p < 4; p++) {
        sticksound(p);
        EXPECT_NEAR(speakerhz(), tonehz(200 + 5 * p), 0.2) << p;
    }
}

TEST_F(Sfx, MenuClickOnTheSpeakerIsATenMillisecondTone) {
    soundtype = sound_speaker;
    InitTimerFunctions();
    // The click takes its ten milliseconds with sound off as well, so the menu's pace does not
    // depend on the setting. The speaker is silent again by the time the call returns.
    for (int on : {1, 0}) {
        soundon = static_cast<int16_t>(on);
        uint64_t start = pc::now();
        menuclicksound(500);
        double ms = static_cast<double>(pc::now() - start) * 1000 / pc::pit_hz;
        EXPECT_NEAR(ms, 10, 0.5) << on;
        EXPECT_EQ(speakerhz(), 0);
    }
    soundon = 1;
    // Unlike the menu click, this tone is still sounding after the call.
    pcsound(4500);
    EXPECT_NEAR(speakerhz(), tonehz(4500), 4.5);

    soundtype = sound_blaster;
    menuclicksound(550);
    // Half volume, level 16, at the pitch passed in: 550 * 1.28 = 704.
    EXPECT_EQ(playlist(), (std::vector<HeardEffect>{{10, 16, 704}}));
}

TEST_F(Sfx, EffectsStartedTogetherPlayTogether) {
    // Pitches 45, 60 and 95 at 22000 Hz, cut to whole steps. The same effect is started three
    // times, and no start may replace an earlier one.
    const int steps[3] = {57, 76, 121};
    for (int pitch : {45, 60, 95}) dosound(16, 100, pitch);
    dma_bufferlen = 64;
    // 128 is silence for unsigned eight-bit output; the mixer adds signed samples to it.
    std::vector<int16_t> mix(dma_bufferlen + 5, 128);
    mix_buffer = mix.data();
    wavplayer();
    // The global must not keep pointing into the local vector once the test returns.
    mix_buffer = nullptr;
    // At volume 32 each adds its own samples, each at its own speed.
    const int8_t *s = soundsamples[16].data;
    for (int j = 0; j < 64; j++) {
        int expected = 128;
        // The position is j * step / 256 rounded down: at j = 63 the slowest voice reads sample 14
        // and the fastest sample 29.
        for (int step : steps) expected += s[j * step >> 8];
        ASSERT_EQ(mix[j], expected) << j;
    }
}

// The effects mixed as the card's interrupt mixes them, alone or over a
// tune: the accumulators clipped at copy-out are counted.
class Headroom : public Sfx {
  protected:
    void SetUp() override {
        Sfx::SetUp();
        sample_rate = 22222;
        dma_bufferlen = 64;
        mix.assign(dma_bufferlen + 5, 0);
        mix_buffer = mix.data();
        initmod();
        inits3m();
    }
    // Players are stopped and their data pointers cleared before the tunes are freed, so nothing
    // can mix from released memory. Clearing mod and s3m afterwards lets this run again, which the
    // celebration test does between tunes.
    void TearDown() override {
        ModCommand(1), S3MCommand(1);
        mod_data = nullptr, s3m_data = nullptr;
        FreeMod(mod), FreeS3M(s3m);
        mod = nullptr, s3m = nullptr;
        mix_buffer = nullptr;
        Sfx::TearDown();
    }

    // Plays `samples` output samples; the count of them clipped.
    int clipped(int samples) {
        int n = 0;
        // Mixing goes in whole blocks of 64, so the length rounds up: 22222 samples take 348
        // blocks, 22272 samples.
        for (int done = 0; done < samples; done += dma_bufferlen) {
            // Each block starts again from silence because the players add to what is there; the
            // sum is checked only after effects and tune are both in.
            std::fill(mix.begin(), mix.end(), 128);
            if (soundlist) wavplayer();
            if (mod_on && mod_data) modplayer();
            if (s3m_on && s3m_data) s3mplayer();
            for (int i = 0; i < dma_bufferlen; i++) n += mix[i] < 0 || mix[i] > 255;
        }
        return n;
    }
    // One of the game's tunes at its default music volume.
    void playtune(const std::string &name) {
        const std::string path = std::string(TUMBLOX_DATA_DIR) + "/tunes/" + name;
        char err[256] = "";
        if (name.ends_with(".s3m")) {
            s3m = LoadS3M(path.c_str(), err);
            ASSERT_NE(s3m, nullptr) << err;
            // Data and volume are in place before command 0 starts the tune.
            s3m_data = s3m, s3m_volume = 50;
            S3MCommand(0);
        } else {
            mod = LoadMod(path.c_str(), err);
            ASSERT_NE(mod, nullptr) << err;
            mod_data = mod, mod_volume = 50;
            ModCommand(0);
        }
    }

    std::vector<int16_t> mix;
    MOD *mod = nullptr;
    S3M *s3m = nullptr;
};

// The loudest the game plays an effect is 120 % (four rows at once); the
// antidote's sparkle is three effects at once.
TEST_F(Headroom, NoGameEventClipsOnItsOwn) {
    for (int n = 0; n < builtin_sounds; n++) {
        for (int pitch : {45, 100, 350}) {
            initwav();
            dosound(n, 120, pitch);
            // One second at 22222 Hz for each effect and pitch.
            EXPECT_EQ(clipped(22222), 0) << "effect " << n << " at pitch " << pitch;
        }
    }
    initwav();
    for (int pitch : {45, 60, 95}) dosound(16, 100, pitch);
    EXPECT_EQ(clipped(22222), 0) << "the sparkle";
}

// First place (celebrate): fifty random effects at full volume, one every
// 50 ms, alone and over each of the game's tunes.
TEST_F(Headroom, TheCelebrationOverTheMusicClipsAFewSamplesAtMost) {
    for (const char *tune : {"", "duel.mod", "calm.mod", "tension.s3m"}) {
        SCOPED_TRACE(*tune ? tune : "no music");
        // Each tune gets a fresh mixer and the same random seed.
        TearDown(), SetUp();
        if (*tune) playtune(tune);
        clipped(5 * 22222); // into the tune
        int n = 0;
        for (int i = 0; i < 50; i++) {
            // Effects 0 to 20 at pitches 80 to 119. Earlier ones may still be sounding, so
            // overlaps build up as they do in the game.
            dosound(randint(21), 100, randint(40) + 80);
            n += clipped(22222 / 20);
        }
        // Two more seconds let the last effects ring out and be counted.
        n += clipped(2 * 22222);
        EXPECT_LE(n, 5);
    }
}

} // namespace
