// The effect tokens and the mixer: eviction, chaining, repeats, pieces,
// the commands, and what each pass adds into the mix buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/sb.h"
#include "audio/wav.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// The two playing modes: resampled effects obey volume and step, raw ones are added sample for
// sample.
constexpr int16_t resampled = 0, raw = 1;

class WavPlayer : public ::testing::Test {
  protected:
    // initwav has to follow resetwav, since PlaySound refuses to start anything between the two.
    // The mix buffer has five entries beyond the 64 that mixonce returns.
    void SetUp() override {
        pc::reset();
        resetwav();
        initwav();
        dma_bufferlen = 64;
        mix.assign(dma_bufferlen + 5, 0);
        mix_buffer = mix.data();
    }
    void TearDown() override {
        // Every piece is in waves, including those joined to a head. Cutting the links first keeps
        // each farfree to one record; the samples belong to store.
        for (WAVE *w : waves) {
            w->next = nullptr; // pieces are freed one by one below
            farfree(w);
        }
        mix_buffer = nullptr;
    }

    // A one-piece effect (plus pieces added with piece()).
    WAVE *wave(const std::vector<int8_t> &samples, WAVE *head = nullptr) {
        // The WAVE keeps a pointer to the samples, so the copy in store has to live as long as the
        // effect can play.
        store.push_back(samples);
        WAVE *w =
            LoadWaveFromMemory(head, store.back().data(), static_cast<uint32_t>(samples.size()));
        waves.push_back(w);
        return w;
    }
    // 0, 1, 2 ... n-1 (wrapping), so a mixed sample tells its index.
    WAVE *ramp(int n, int from = 0) {
        std::vector<int8_t> s(n);
        // The cast wraps at 128, which becomes -128, so a long ramp repeats every 256 samples.
        for (int i = 0; i < n; i++) s[i] = static_cast<int8_t>(from + i);
        return wave(s);
    }

    // One interrupt's mix, as offsets from silence.
    std::vector<int> mixonce() {
        // wavplayer adds to what the buffer holds; without clearing it, each pass would include
        // the sums of the one before.
        std::fill(mix.begin(), mix.end(), 0);
        wavplayer();
        return {mix.begin(), mix.begin() + dma_bufferlen};
    }

    std::vector<int16_t> mix;
    std::vector<std::vector<int8_t>> store; // moving a vector keeps its buffer
    std::vector<WAVE *> waves;
};

std::vector<int> range(int from, int n, int stride = 1) {
    std::vector<int> v(n);
    for (int i = 0; i < n; i++) v[i] = from + i * stride;
    return v;
}

TEST_F(WavPlayer, NothingStartsBeforeTheFirstInterrupt) {
    // Undoes the initwav of SetUp, which puts the player back in its state before the first
    // interrupt.
    resetwav();
    EXPECT_EQ(PlaySound(ramp(10), resampled), 0);
    initwav();
    EXPECT_EQ(PlaySound(ramp(10), resampled), 1);
    EXPECT_EQ(PlaySound(nullptr, resampled), 0);
}

TEST_F(WavPlayer, SeventeenStartsKeepSixteenAndEvictTheOldest) {
    WAVE *w = ramp(1000);
    std::vector<int32_t> ids;
    // The list holds 16 playing effects. The 17th start succeeds by dropping the first, and the
    // newest effect stands at the head of the list.
    for (int i = 0; i < 17; i++) ids.push_back(PlaySound(w, resampled));
    EXPECT_EQ(sounds_in_queue, 16);
    EXPECT_EQ(SoundActive(ids[0]), 0);
    for (int i = 1; i < 17; i++) EXPECT_EQ(SoundActive(ids[i]), ids[i]);
    EXPECT_EQ(soundlist->id, ids[16]);
}

TEST_F(WavPlayer, EvictionPassesOverAnEndlessEffect) {
    WAVE *w = ramp(1000);
    int32_t endless = PlaySound(w, resampled);
    // Command 5 sets the repeat count, and -1 repeats without end. This effect is the oldest one
    // when the list is full, so the eviction has to take the next oldest instead.
    AlterSoundEffect(endless, 5, -1);
    int32_t oldest = PlaySound(w, resampled);
    for (int i = 0; i < 14; i++) PlaySound(w, resampled);
    int32_t newest = PlaySound(w, resampled);
    EXPECT_EQ(sounds_in_queue, 16);
    EXPECT_EQ(SoundActive(endless), endless);
    EXPECT_EQ(SoundActive(oldest), 0);
    EXPECT_EQ(SoundActive(newest), newest);
}

TEST_F(WavPlayer, PoolOfFiftyTokensRunsOut) {
    WAVE *w = ramp(1000);
    int32_t first = 0;
    for (int i = 0; i < 16; i++) first = PlaySound(w, resampled);
    // 16 of the 50 tokens are playing, which leaves 34 for waiting successors. Those take tokens
    // from the pool but are not counted in sounds_in_queue.
    for (int i = 0; i < 34; i++) ASSERT_NE(ChainSoundEffect(w, resampled, first), 0) << i;
    EXPECT_EQ(ChainSoundEffect(w, resampled, first), 0);
    EXPECT_EQ(sounds_in_queue, 16);
    // Stopping the effect frees its 34 waiting successors with it.
    AlterSoundEffect(first, 1, 0);
    EXPECT_EQ(sounds_in_queue, 15);
    EXPECT_NE(ChainSoundEffect(w, resampled, soundlist->id), 0);
}

TEST_F(WavPlayer, ResampledVolumeAndStep) {
    WAVE *w = ramp(300, -60);
    struct Case {
        int32_t volume, step;
        std::vector<int> first4;
    };
    // A resampled output is (sample * volume + 16) >> 5. For -60 at volume 63 that is (-3780 + 16)
    // >> 5 = -118; without the 16 it would be -119. A step of 256 advances one sample per output,
    // 512 skips every other sample and 128 plays each one twice.
    const Case cases[] = {
        {32, 256, {-60, -59, -58, -57}},      // the sample's own level
        {63, 256, {-118, -116, -114, -112}},  // about twice it, to the nearest step
        {0, 256, {0, 0, 0, 0}},               // nothing
        {32, 512, {-60, -58, -56, -54}},      // an octave up
        {32, 128, {-60, -60, -59, -59}},      // an octave down
        {100, 256, {-118, -116, -114, -112}}, // clamped to 63
        {-5, 256, {0, 0, 0, 0}},              // clamped to 0
    };
    for (const Case &c : cases) {
        // Starting afresh silences the effect of the previous case, which would otherwise be added
        // to this one.
        initwav();
        int32_t id = PlaySound(w, resampled);
        // Command 8 sets the volume and command 7 the step. Both are clamped or applied before the
        // first sample is mixed.
        AlterSoundEffect(id, 8, c.volume);
        AlterSoundEffect(id, 7, c.step);
        std::vector<int> out = mixonce();
        EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 4), c.first4)
            << c.volume << " " << c.step;
    }
}

TEST_F(WavPlayer, NewEffectPlaysAtVolume43AndFullStep) {
    int32_t id = PlaySound(ramp(100, 32), resampled);
    SOUNDTOKEN *t = grabsound(id);
    EXPECT_EQ(t->volume, 43);
    EXPECT_EQ(t->step, 256);
    // 32 * 43 >> 5 is exactly 43, so a first sample of 32 makes the output equal to the default
    // volume.
    EXPECT_EQ(mixonce()[0], 32 * 43 >> 5);
}

TEST_F(WavPlayer, RawEffectPlaysItsPiecesWithoutAGap) {
    // 100 + 100 samples over four interrupts of 64, then it ends.
    WAVE *head = ramp(100);
    std::vector<int8_t> second(100);
    for (int i = 0; i < 100; i++) second[i] = static_cast<int8_t>(100 + i);
    wave(second, head);
    int32_t id = PlaySound(head, raw);
    std::vector<int> all;
    // The first piece ends at output 100, in the middle of the second interrupt, and the second
    // piece has to go on at that very output. The values come out unscaled although a new effect
    // has volume 43, because raw mode does not apply it.
    for (int k = 0; k < 4; k++) {
        std::vector<int> out = mixonce();
        all.insert(all.end(), out.begin(), out.end());
    }
    // Indexes 0 to 127 fit a signed byte; the other 72 wrap and start at -128. The last 56 of the
    // 256 outputs are silent.
    std::vector<int> expected = range(0, 128);
    for (int i = 0; i < 72; i++) expected.push_back(static_cast<int8_t>(128 + i));
    expected.resize(256, 0);
    EXPECT_EQ(all, expected);
    EXPECT_EQ(SoundActive(id), 0);
    EXPECT_EQ(sounds_in_queue, 0);
}

TEST_F(WavPlayer, ResampledPiecesSkipTheirLastSample) {
    // A piece ends when the position reaches its last index.
    WAVE *head = ramp(40);
    wave(std::vector<int8_t>(10, 50), head);
    int32_t id = PlaySound(head, resampled);
    AlterSoundEffect(id, 8, 32);
    std::vector<int> out = mixonce();
    // The 40-sample piece gives 39 outputs and the 10-sample piece 9, so sound fills 48 of the 64
    // outputs.
    std::vector<int> expected = range(0, 39);
    expected.resize(39 + 9, 50);
    expected.resize(64, 0);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(SoundActive(id), 0);
}

TEST_F(WavPlayer, RepeatsReplayFromTheHead) {
    // Resampled: playing goes on at the next output index.
    int32_t id = PlaySound(ramp(11, 1), resampled);
    AlterSoundEffect(id, 8, 32);
    // Two repeats mean three playings. Each gives 10 of its 11 samples, so all 30 outputs fit in
    // one pass.
    AlterSoundEffect(id, 5, 2);
    std::vector<int> expected;
    for (int k = 0; k < 3; k++)
        for (int i = 1; i <= 10; i++) expected.push_back(i);
    expected.resize(64, 0);
    EXPECT_EQ(mixonce(), expected);
    EXPECT_EQ(SoundActive(id), 0);

    // Raw: the rest of the interrupt stays empty for that effect.
    id = PlaySound(ramp(10, 1), raw);
    // One repeat means two playings. Raw mode plays all 10 samples, and the second playing waits
    // for the next interrupt.
    AlterSoundEffect(id, 5, 1);
    expected = range(1, 10);
    expected.resize(64, 0);
    EXPECT_EQ(mixonce(), expected);
    EXPECT_EQ(mixonce(), expected);
    EXPECT_EQ(SoundActive(id), 0);
}

TEST_F(WavPlayer, ChainedEffectEntersTheListWhenItsPredecessorEnds) {
    WAVE *shortone = ramp(10);
    WAVE *next = ramp(1000, 5);
    int32_t first = PlaySound(shortone, resampled);
    // The successor has its own id and counts as active at once, but it stays out of soundlist
    // until the first effect ends.
    int32_t chained = ChainSoundEffect(next, resampled, first);
    ASSERT_NE(chained, 0);
    EXPECT_EQ(sounds_in_queue, 1);
    EXPECT_EQ(soundlist->id, first);
    EXPECT_EQ(SoundActive(chained), chained);
    EXPECT_EQ(AddChainFunction(chained, [] {}), 1);
    EXPECT_EQ(AddChainFunction(9999, [] {}), 0);
    EXPECT_EQ(ChainSoundEffect(nullptr, resampled, first), 0);
    EXPECT_EQ(ChainSoundEffect(next, resampled, 9999), 0);

    // The 10-sample effect runs out in this pass, which puts its successor in the list. The next
    // pass begins with the successor's first sample: (5 * 43 + 16) >> 5 = 7.
    mixonce();
    EXPECT_EQ(SoundActive(first), 0);
    EXPECT_EQ(sounds_in_queue, 1);
    ASSERT_NE(soundlist, nullptr);
    EXPECT_EQ(soundlist->id, chained);
    EXPECT_EQ(mixonce()[0], (5 * 43 + 16) >> 5); // to the nearest step
}

TEST_F(WavPlayer, RawEffectThatEndsHoldsBackTheRawOnesAfterIt) {
    // The list is mixed from newest to oldest, so this effect, started first, comes after the
    // short raw one.
    int32_t later = PlaySound(ramp(1000, 1), raw);
    PlaySound(ramp(5, 100), raw); // newest: mixed first, ends now
    int32_t resampled_id = PlaySound(ramp(1000, 3), resampled);
    AlterSoundEffect(resampled_id, 8, 32);
    std::vector<int> out = mixonce();
    // Output 0 is 100 from the short effect and 3 from the resampled one; the older raw effect
    // would have added 1. It is still absent at output 10, after the short one has ended.
    EXPECT_EQ(out[0], 100 + 3);
    EXPECT_EQ(out[10], 13);
    // The held-back effect lost nothing: it starts with its first sample, 1, while the resampled
    // one has reached 3 + 64 = 67.
    EXPECT_EQ(mixonce()[0], 1 + 67);
    EXPECT_EQ(SoundActive(later), later);
}

TEST_F(WavPlayer, PauseResumeRewindAndSeek) {
    int32_t id = PlaySound(ramp(1000), resampled);
    AlterSoundEffect(id, 8, 32);
    // Command 2 pauses, 3 resumes, 4 rewinds and keeps the pause, 6 seeks, and 0 rewinds and
    // plays. Resuming starts at sample 0 because the paused pass did not move the position.
    AlterSoundEffect(id, 2, 0);
    EXPECT_EQ(mixonce(), std::vector<int>(64, 0));
    AlterSoundEffect(id, 3, 0);
    EXPECT_EQ(mixonce(), range(0, 64));
    AlterSoundEffect(id, 6, 100);
    EXPECT_EQ(mixonce()[0], 100);
    AlterSoundEffect(id, 2, 0);
    AlterSoundEffect(id, 4, 0); // rewind, still paused
    EXPECT_EQ(mixonce(), std::vector<int>(64, 0));
    AlterSoundEffect(id, 6, 20);
    AlterSoundEffect(id, 0, 0); // rewind and play
    EXPECT_EQ(mixonce(), range(0, 64));

    // A raw rewind plays the whole first piece again.
    int32_t r = PlaySound(ramp(70), raw);
    // Command 1 stops the resampled effect, so that the passes below hold the raw one alone.
    AlterSoundEffect(id, 1, 0);
    mixonce();
    // 64 of the 70 samples have been played by now. After the rewind the next pass gives 0 to 63
    // again, and the one after it the remaining six.
    AlterSoundEffect(r, 0, 0);
    std::vector<int> expected = range(0, 64);
    EXPECT_EQ(mixonce(), expected);
    expected = range(64, 6);
    expected.resize(64, 0);
    EXPECT_EQ(mixonce(), expected);
    EXPECT_EQ(SoundActive(r), 0);

    // Raw seek: the samples from that index on.
    r = PlaySound(ramp(200), raw);
    AlterSoundEffect(r, 6, 30);
    EXPECT_EQ(mixonce(), range(30, 64));
}

// A seek stays inside the piece in both modes: past its end the effect
// plays the last sample and ends; raw, it plays what is left of the piece.
TEST_F(WavPlayer, SeekIsHeldInsideThePiece) {
    // The ramp has 100 samples: a seek to 5000 is held at index 99, one to -3 at index 0, and a
    // raw seek to 70 leaves 30 samples to hear.
    struct Case {
        int16_t mode;
        int32_t to;
        std::vector<int> heard;
    } cases[] = {
        {resampled, 5000, range(99, 1)}, {raw, 5000, range(99, 1)}, {raw, 70, range(70, 30)},
        {resampled, -3, range(0, 64)},   {raw, -3, range(0, 64)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.to);
        initwav();
        int32_t id = PlaySound(ramp(100), c.mode);
        AlterSoundEffect(id, 8, 32);
        AlterSoundEffect(id, 6, c.to);
        std::vector<int> expected = c.heard;
        expected.resize(64, 0);
        EXPECT_EQ(mixonce(), expected);
    }
}

TEST_F(WavPlayer, IdZeroChangesNothing) {
    PlaySound(ramp(100), resampled);
    // The whole token pool is compared byte for byte, so a change to a token that is not playing
    // would be noticed as well.
    SOUNDTOKEN before[soundtokens];
    std::memcpy(before, soundtoken, sizeof before);
    for (int16_t command = 0; command <= 9; command++) AlterSoundEffect(0, command, 7);
    EXPECT_EQ(std::memcmp(before, soundtoken, sizeof before), 0);
    EXPECT_EQ(sounds_in_queue, 1);
}

TEST_F(WavPlayer, SoundActiveTakesIdsAndWaveAddresses) {
    WAVE *head = ramp(40);
    WAVE *tail = wave(std::vector<int8_t>(60, 1), head);
    WAVE *idle = ramp(10);
    // Wave addresses are negative and effect ids positive, which lets SoundActive take either. For
    // an address it returns the id of an effect that is playing that very piece now.
    int32_t id = PlaySound(head, resampled);
    EXPECT_LT(waveaddress(head), 0);
    EXPECT_EQ(SoundActive(id), id);
    EXPECT_EQ(SoundActive(id + 1), 0);
    EXPECT_EQ(SoundActive(waveaddress(head)), id);
    EXPECT_EQ(SoundActive(waveaddress(tail)), 0);
    EXPECT_EQ(SoundActive(waveaddress(idle)), 0);
    // The head gives 39 outputs, so 25 of this pass come from the tail. The tail's 59 outputs then
    // end within the next pass.
    mixonce(); // into the second piece
    EXPECT_EQ(SoundActive(waveaddress(head)), 0);
    EXPECT_EQ(SoundActive(waveaddress(tail)), id);
    mixonce();
    EXPECT_EQ(SoundActive(waveaddress(tail)), 0);
    EXPECT_EQ(SoundActive(id), 0);
}

TEST_F(WavPlayer, FullScaleEffectsSumInTheAccumulators) {
    WAVE *loud = wave(std::vector<int8_t>(200, 127));
    for (int i = 0; i < 16; i++) AlterSoundEffect(PlaySound(loud, resampled), 8, 63);
    // Each effect adds 127 * 63 >> 5 = 250, and sixteen of them make 4000, far beyond what a
    // signed byte could hold.
    EXPECT_EQ(mixonce()[0], 16 * (127 * 63 >> 5));
}

} // namespace
