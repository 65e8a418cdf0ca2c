// mixer_test.cpp -- the mixer: block geometry, effect voices and the clipped conversion (the
// music channels and tick-exact segments are tested with the XM mixing law, in tests/music)
#include "engine/sound/mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tarn {
namespace {

// The 16-bit stereo format, where one frame is four bytes.
constexpr uint32_t k16BitStereo = MIXER_16BIT | MIXER_STEREO;

// ---- Construction.

struct GeometryCase {
    // bytes is the block size given to the constructor; samples halves it for 16-bit output and
    // frames halves that again for stereo, e.g. 11024 bytes give 5512 samples and 2756 frames.
    uint32_t flags, bytes, samples, frames;
};

TEST(Mixer, ConstructionSetsBlockGeometryAndEmptyState)
{
    // clang-format off
    const GeometryCase cases[] = {
        {k16BitStereo, 11024, 5512, 2756},
        {MIXER_16BIT,   5512, 2756, 2756},
        {MIXER_STEREO,  2756, 2756, 1378},
        {0,             1376, 1376, 1376},
    };
    // clang-format on
    for (const GeometryCase &c : cases) {
        // Only geometry and starting state are checked and no block is mixed, so no output buffer
        // is passed.
        Mixer mixer(c.flags, 44100, 32, nullptr, c.bytes);
        EXPECT_EQ(mixer.BlockSamples(), c.samples);
        EXPECT_EQ(mixer.BlockFrames(), c.frames);
        // The effects volume starts at 64, the same value that gives a full side factor in the pan
        // cases below.
        EXPECT_EQ(mixer.EffectsVolume(), 64);
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(mixer.VoiceAt(i).flags.load(), 0u);
        }
        // Every player slot starts without a client.
        for (int slot = 0; slot < kPlayerSlots; ++slot) {
            EXPECT_EQ(mixer.Client(slot), nullptr);
        }
    }
}

// ---- Blocks and conversion.

TEST(Mixer, EmptyMixerOutputsSilenceInEitherFormat)
{
    // 16-bit output is signed, so its silence is 0; 8-bit output is unsigned, so its silence is
    // the midpoint 128.
    for (auto [flags, silence] :
        { std::pair { k16BitStereo, 0 }, { MIXER_16BIT, 0 }, { MIXER_STEREO, 128 }, { 0u, 128 } }) {
        // The buffer is larger than the 1000-byte block and pre-filled with 0x55, so byte 1000
        // shows whether the mixer writes past its block.
        std::vector<uint8_t> out(1024, 0x55);
        Mixer mixer(flags, 44100, 32, out.data(), 1000);
        mixer.MixBlock();
        for (size_t i = 0; i < 1000; ++i) {
            ASSERT_EQ(out[i], silence) << "flags " << flags << " byte " << i;
        }
        EXPECT_EQ(out[1000], 0x55);
    }
}

// The mixed value is shifted right by 10 and clamped to int16; the 8-bit byte is that sample
// shifted right by 8 plus 128, e.g. -300 >> 8 = -2 gives 126, and 1024 × 300 + 1023 drops its low
// bits to 300, giving byte 129.
TEST(Mixer, ConversionClipsRatherThanWraps)
{
    struct Case {
        int32_t mixed;
        int16_t wide;
        uint8_t narrow;
    };
    // clang-format off
    const Case cases[] = {
        {1024 * 40000,    32767, 255},
        {-1024 * 40000,  -32768,   0},
        {-1024,              -1, 127},
        {0,                   0, 128},
        {1024 * 300 + 1023, 300, 129},
        {INT32_MIN,      -32768,   0},
        {-1024 * 300,      -300, 126},
        {INT32_MAX,       32767, 255},
    };
    // clang-format on
    // One block of the cases over and over, long enough for the wide steps and an odd tail.
    constexpr size_t kCount = 29;
    std::vector<int32_t> mixed(kCount);
    for (size_t i = 0; i < kCount; ++i)
        mixed[i] = cases[i % std::size(cases)].mixed;
    // Two bytes per 16-bit sample.
    std::vector<uint8_t> wide(2 * kCount);
    std::vector<uint8_t> narrow(kCount);
    ConvertBlock(mixed.data(), kCount, MIXER_16BIT, wide.data());
    ConvertBlock(mixed.data(), kCount, 0, narrow.data());
    for (size_t i = 0; i < kCount; ++i) {
        const Case &c = cases[i % std::size(cases)];
        int16_t sample;
        // The sample is copied out of the byte buffer rather than read through a cast int16
        // pointer, so the read has no alignment or aliasing concerns.
        std::memcpy(&sample, &wide[2 * i], 2);
        EXPECT_EQ(sample, c.wide) << c.mixed << " at " << i;
        EXPECT_EQ(narrow[i], c.narrow) << c.mixed << " at " << i;
    }
}

// ---- Effect voices.

SampleRecord Effect(const std::vector<int8_t> &data, uint32_t rate = 44100, uint32_t format = 0)
{
    SampleRecord record;
    // length counts bytes, so a 16-bit record of ten bytes holds five samples.
    record.length = static_cast<uint32_t>(data.size());
    record.rate = rate;
    record.format = format;
    // The record only points at the vector's bytes, so the vector must outlive every voice playing
    // it.
    record.data = data.data();
    return record;
}

struct VoicePanCase {
    uint32_t formatFlags;
    uint16_t pan;
    int16_t volume;
    // The left and right factors that MixVoice reports through LastParams.
    uint32_t volLeft, volRight;
};

// Each side gets volume scaled by the pan share out of 256: pan 64 at volume 32 gives 32 × 192 /
// 256 = 24 on the left and 32 × 64 / 256 = 8 on the right. Volume 100 is held to 64, a negative
// volume gives zero on both sides, and pan 0x8000 comes out full left.
TEST(Mixer, VoicePanAndVolumeGiveSideFactors)
{
    // clang-format off
    const VoicePanCase cases[] = {
        {k16BitStereo,   0,  64, 64,  0},
        {k16BitStereo, 256,  64,  0, 64},
        {k16BitStereo, 128,  64, 32, 32},
        {k16BitStereo,  64,  32, 24,  8},
        {MIXER_16BIT,    0,  64, 32, 32}, // mono: always the centre
        {k16BitStereo, 0xFFFF, 64, 32, 32}, // surround
        {k16BitStereo, 300, 100,  0, 64}, // out of range: the nearest end
        {k16BitStereo, 0x8000, 64, 64, 0},
        {k16BitStereo, 128,  -5,  0,  0},
    };
    // clang-format on
    const std::vector<int8_t> data(200, 1);
    const SampleRecord record = Effect(data);
    for (const VoicePanCase &c : cases) {
        std::vector<uint8_t> out(400);
        Mixer mixer(c.formatFlags, 44100, 32, out.data(), 400);
        ASSERT_EQ(mixer.PlaySample(&record, c.pan, c.volume), 0);
        // The surround flag is set only for kSurroundPan; every other pan leaves just
        // VOICE_ACTIVE.
        EXPECT_EQ(mixer.VoiceAt(0).flags.load(), VOICE_ACTIVE | (c.pan == kSurroundPan ? VOICE_SURROUND : 0));
        // One voice is mixed directly, so LastParams holds the factors of that voice alone.
        mixer.MixVoice(mixer.VoiceAt(0));
        EXPECT_EQ(mixer.LastParams().volLeft, c.volLeft) << "pan " << c.pan << " volume " << c.volume;
        EXPECT_EQ(mixer.LastParams().volRight, c.volRight) << "pan " << c.pan << " volume " << c.volume;
    }
}

// The step is rate / 44100 as whole and 16-bit fractional parts: 22050 gives 0 and 32768, and
// 99225 gives 2.25, which is 2 and 16384.
TEST(Mixer, PlaySampleStepFromTheRates)
{
    const std::vector<int8_t> data(16, 0);
    const std::pair<uint32_t, std::pair<uint32_t, uint32_t>> cases[]
        = { { 8363, { 0, 12428 } }, { 22050, { 0, 32768 } }, { 44100, { 1, 0 } }, { 88200 + 11025, { 2, 16384 } } };
    for (const auto &[rate, step] : cases) {
        Mixer mixer(k16BitStereo, 44100, 32, nullptr, 400);
        const SampleRecord record = Effect(data, rate);
        ASSERT_EQ(mixer.PlaySample(&record, 128, 64), 0);
        EXPECT_EQ(mixer.VoiceAt(0).stepInt, step.first) << rate;
        EXPECT_EQ(mixer.VoiceAt(0).stepFrac, step.second) << rate;
    }
}

TEST(Mixer, PlaySampleTakesTheLowestFreeVoice)
{
    std::vector<uint8_t> out(400);
    Mixer mixer(k16BitStereo, 44100, 32, out.data(), 400);
    const std::vector<int8_t> looped(64, 3);
    const std::vector<int8_t> brief = { 9, 9, 9, 0 };
    SampleRecord loop = Effect(looped, 44100, LOOP_FORWARD);
    loop.loopStart = 0;
    loop.loopLength = 32;
    const SampleRecord once = Effect(brief);

    // A null record takes no voice.
    EXPECT_EQ(mixer.PlaySample(nullptr, 128, 64), -1);
    EXPECT_EQ(mixer.PlaySample(&once, 128, 64), 0);
    for (int i = 1; i < 32; ++i) {
        // The looped voices take 1 to 31 in order, leaving no voice free.
        ASSERT_EQ(mixer.PlaySample(&loop, 128, 64), i);
    }
    EXPECT_EQ(mixer.PlaySample(&loop, 128, 64), -1);

    // Voice 0's sample ends within the block; the voice is then free again and is reused from
    // the start with fresh flags.
    mixer.VoiceAt(0).pan = kSurroundPan;
    // Surround is set by hand so the next play shows that a reused voice gets fresh flags.
    mixer.VoiceAt(0).flags = VOICE_ACTIVE | VOICE_SURROUND;
    mixer.MixBlock();
    // The four-byte unlooped sample runs out within the 100-frame block and frees its voice.
    EXPECT_EQ(mixer.VoiceAt(0).flags.load() & VOICE_ACTIVE, 0u);
    EXPECT_NE(mixer.VoiceAt(0).posInt, 0u);
    EXPECT_EQ(mixer.PlaySample(&once, 0, 64), 0);
    EXPECT_EQ(mixer.VoiceAt(0).posInt, 0u);
    EXPECT_EQ(mixer.VoiceAt(0).posFrac, 0u);
    // Only VOICE_ACTIVE remains: the hand-set surround flag is gone because pan 0 is not
    // kSurroundPan.
    EXPECT_EQ(mixer.VoiceAt(0).flags.load(), VOICE_ACTIVE);
    // The looped voices never end, so once voice 0 is taken again none is free.
    EXPECT_EQ(mixer.PlaySample(&once, 0, 64), -1);
}

// 400 bytes of 16-bit stereo are 100 frames.
TEST(Mixer, VoiceIsMixedOverTheWholeBlockAndConverted)
{
    std::vector<uint8_t> out(400);
    Mixer mixer(k16BitStereo, 44100, 32, out.data(), 400);
    const std::vector<int8_t> data(300, 64);
    const SampleRecord record = Effect(data);
    mixer.PlaySample(&record, 0, 64);
    mixer.PlaySample(&record, 256, 32);
    mixer.MixBlock();
    for (size_t frame = 0; frame < 100; ++frame) {
        int16_t left, right;
        std::memcpy(&left, &out[4 * frame], 2);
        std::memcpy(&right, &out[4 * frame + 2], 2);
        // Sample 64 is scaled by 1024 and by the side factor, then shifted right by 10 in
        // conversion: 64 × 1024 × 64 >> 10 = 4096 on the left and 2048 on the right at volume 32.
        ASSERT_EQ(left, 64 * 1024 * 64 >> 10);
        ASSERT_EQ(right, 64 * 1024 * 32 >> 10);
    }
    // One sample per frame at the output rate moves the position by 100 over the block.
    EXPECT_EQ(mixer.VoiceAt(0).posInt, 100u);
}

// The last effect of the bank ends where the bank's block ends: nothing after its data may be
// read. The data here is exactly as long as the effect, so the address sanitizer sees any read
// past it.
TEST(Mixer, EffectVoicesNeverReadPastTheirData)
{
    std::vector<uint8_t> out(800);
    Mixer mixer(k16BitStereo, 44100, 32, out.data(), 800); // 200 frames
    const std::vector<int8_t> data = { 10, 20, 30, 40, 50 };
    std::vector<int8_t> wide(10, 0); // 16-bit, five samples
    SampleRecord once = Effect(data);
    SampleRecord wideOnce = Effect(wide, 44100, SAMPLE_16BIT);
    // At half rate the forward loop over samples 2 to 4 turns many times in 200 frames.
    SampleRecord loop = Effect(data, 22050, LOOP_FORWARD);
    loop.loopStart = 2;
    loop.loopLength = 3; // to the very end
    SampleRecord pingPong = Effect(data, 88200, LOOP_PINGPONG);
    pingPong.loopStart = 1;
    pingPong.loopLength = 4;
    SampleRecord broken = Effect(data, 44100, LOOP_FORWARD);
    broken.loopStart = 3;
    // A zero loop length is played as unlooped, so this voice ends like the plain one.
    broken.loopLength = 0; // no loop at all
    for (const SampleRecord *record : { &once, &wideOnce, &loop, &pingPong, &broken }) {
        mixer.PlaySample(record, 0, 64);
    }
    mixer.MixBlock();
    // The last sample only follows the one before: four frames, 10 .. 40.
    EXPECT_EQ(mixer.VoiceAt(0).flags.load() & VOICE_ACTIVE, 0u);
    EXPECT_EQ(mixer.VoiceAt(0).posInt, 4u);
    EXPECT_EQ(mixer.VoiceAt(1).flags.load() & VOICE_ACTIVE, 0u);
    // The forward loop keeps exactly VOICE_ACTIVE.
    EXPECT_EQ(mixer.VoiceAt(2).flags.load(), VOICE_ACTIVE);
    // Only the active bit is checked for the ping-pong voice; its other flag bits are left
    // unchecked.
    EXPECT_EQ(mixer.VoiceAt(3).flags.load() & VOICE_ACTIVE, VOICE_ACTIVE);
    EXPECT_EQ(mixer.VoiceAt(4).flags.load() & VOICE_ACTIVE, 0u);
}

TEST(Mixer, ReleasedMixerIsSilentAndTakesNoVoice)
{
    std::vector<uint8_t> out(400, 0x55);
    Mixer mixer(MIXER_STEREO, 22050, 32, out.data(), 400);
    mixer.Release();
    // After Release the mixer reports no voices.
    EXPECT_FALSE(mixer.HasVoices());
    mixer.MixBlock();
    // The released mixer still writes its block, as 8-bit silence over the 0x55 fill.
    EXPECT_EQ(out, std::vector<uint8_t>(400, 128));
    const std::vector<int8_t> data(16, 1);
    const SampleRecord record = Effect(data);
    // A released mixer refuses every new effect.
    EXPECT_EQ(mixer.PlaySample(&record, 128, 64), -1);
}

} // namespace
} // namespace tarn
