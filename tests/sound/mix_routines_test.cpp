// mix_routines_test.cpp -- the mixing routines against hand-worked cases and against a plain
// frame-at-a-time reference mixer
#include "engine/sound/mix_isa.h"
#include "engine/sound/mix_routines.h"
#include "engine/sound/voice_flags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tarn {
namespace {

// Sample data of either width, stored as the routines read it (bytes, little-endian words), in a
// buffer of exactly the given size so that the address sanitizer sees any read past it.
struct SampleData {
    bool sixteenBit = false;
    size_t offset = 0; // start inside `bytes`, to place 16-bit data at an odd address
    std::vector<uint8_t> bytes;

    SampleData(bool wide, const std::vector<int> &values, size_t start = 0)
        : sixteenBit(wide)
        , offset(start)
        , bytes(start + values.size() * (wide ? 2 : 1))
    {
        for (size_t i = 0; i < values.size(); ++i) {
            Set(i, values[i]);
        }
    }
    void Set(size_t i, int value)
    {
        if (sixteenBit) {
            const int16_t word = static_cast<int16_t>(value);
            std::memcpy(&bytes[offset + 2 * i], &word, 2);
        } else {
            bytes[offset + i] = static_cast<uint8_t>(static_cast<int8_t>(value));
        }
    }
    const void *Data() const { return bytes.data() + offset; }
};

std::vector<int> Ramp(int count, int from = 0)
{
    std::vector<int> values(count);
    for (int i = 0; i < count; ++i) {
        values[i] = from + i;
    }
    return values;
}

size_t EntriesPerFrame(OutputMode mode) { return mode == OutputMode::Mono ? 1 : 2; }

const char *ModeName(OutputMode mode)
{
    switch (mode) {
    case OutputMode::Stereo:
        return "Stereo";
    case OutputMode::Mono:
        return "Mono";
    case OutputMode::Surround:
        return "Surround";
    }
    return "?";
}

const char *LoopName(LoopKind loop)
{
    switch (loop) {
    case LoopKind::None:
        return "NoLoop";
    case LoopKind::Forward:
        return "Forward";
    case LoopKind::PingPong:
        return "PingPong";
    }
    return "?";
}

MixParams Params(const SampleData &sample, std::vector<int32_t> &dest, uint32_t frames)
{
    MixParams params;
    params.data = sample.Data();
    params.dest = dest.data();
    params.frameCount = frames;
    params.flags = VOICE_ACTIVE;
    params.stepInt = 1;
    params.volLeft = 1;
    params.volRight = 1;
    return params;
}

// ---- Hand-worked cases.

struct ValueCase {
    bool sixteenBit;
    int a, b; // s[10], s[11]
    uint32_t frac; // position 10 + frac / 65536
    int32_t value; // v
};

TEST(MixRoutines, SampleValueInterpolatesAndScalesEitherWidth)
{
    // clang-format off
    const ValueCase cases[] = {
        {false,    20,   -20, 32768,       0},
        {false,    20,   -20,     0,   20480}, // 20 × 1024
        {false,   127,   127,     0,  130048}, // full scale
        {false,  -128,   127, 65535, -131072 + (255 * 65535 >> 6)},
        {true,   1000,  2000, 32768,    6000}, // (250 × 65536 + 250 × 32768) >> 12
        {true,  32767, 32767,     0,  131056}, // full scale
        {true, -32768,     0, 16384,  -98304}, // (-8192 × 65536 + 8192 × 16384) >> 12
    };
    // clang-format on
    for (const ValueCase &c : cases) {
        std::vector<int> values(13, 0);
        values[10] = c.a;
        values[11] = c.b;
        const SampleData sample(c.sixteenBit, values);
        std::vector<int32_t> dest(1, 0);
        MixParams params = Params(sample, dest, 1);
        params.length = 12;
        params.posInt = 10;
        params.posFrac = c.frac;
        SelectMixRoutine(c.sixteenBit, LoopKind::None, OutputMode::Mono)(params);
        EXPECT_EQ(dest[0], c.value) << "a " << c.a << " b " << c.b << " frac " << c.frac;
    }
}

struct FrameCase {
    OutputMode mode;
    uint32_t left, right;
    int32_t expected[2]; // the entries, which held 0 and 5 before
};

TEST(MixRoutines, OneFrameAddsVolumeTimesValuePerSide)
{
    const int32_t v = 20 * 1024;
    // clang-format off
    const FrameCase cases[] = {
        {OutputMode::Stereo,   64,  0, {v * 64,           5}},
        {OutputMode::Stereo,   17, 40, {v * 17,  v * 40 + 5}},
        {OutputMode::Surround, 32,  0, {v * 32, -v * 32 + 5}}, // right is the left inverted
        {OutputMode::Mono,     48,  9, {v * 48,           5}}, // one entry per frame
    };
    // clang-format on
    const SampleData sample(false, { 20, 20, 0 });
    for (const FrameCase &c : cases) {
        std::vector<int32_t> dest = { 0, 5 };
        MixParams params = Params(sample, dest, 1);
        params.length = 2;
        params.volLeft = c.left;
        params.volRight = c.right;
        SelectMixRoutine(false, LoopKind::None, c.mode)(params);
        EXPECT_EQ(dest[0], c.expected[0]) << ModeName(c.mode);
        EXPECT_EQ(dest[1], c.expected[1]) << ModeName(c.mode);
    }
}

TEST(MixRoutines, AccumulationWrapsAt32Bits)
{
    const SampleData sample(false, { 127, 127, 0 });
    std::vector<int32_t> dest = { INT32_MAX, INT32_MIN };
    MixParams params = Params(sample, dest, 1);
    params.length = 2;
    params.volLeft = 64;
    params.volRight = 64;
    Mix8NoLoopSurround(params);
    const uint32_t product = 130048u * 64;
    EXPECT_EQ(dest[0], static_cast<int32_t>(uint32_t(INT32_MAX) + product));
    EXPECT_EQ(dest[1], static_cast<int32_t>(uint32_t(INT32_MIN) - product));
}

TEST(MixRoutines, PositionCarriesAndBorrowsThroughTheFraction)
{
    const SampleData sample(false, Ramp(40));
    std::vector<int32_t> dest(2, 0);

    MixParams forward = Params(sample, dest, 1);
    forward.length = 39;
    forward.posInt = 10;
    forward.posFrac = 0xFFFF;
    forward.stepInt = 2;
    forward.stepFrac = 0x10001; // only the low 16 bits count
    Mix8NoLoopStereo(forward);
    EXPECT_EQ(forward.posInt, 13u);
    EXPECT_EQ(forward.posFrac, 0u);

    MixParams backward = Params(sample, dest, 1);
    backward.loopStart = 0;
    backward.loopEnd = 39;
    backward.length = 39;
    backward.posInt = 10;
    backward.posFrac = 0;
    backward.stepInt = 2;
    backward.stepFrac = 1;
    backward.flags = VOICE_ACTIVE | VOICE_BACKWARD;
    Mix8PingPongStereo(backward);
    EXPECT_EQ(backward.posInt, 7u);
    EXPECT_EQ(backward.posFrac, 0xFFFFu);
}

TEST(MixRoutines, UnloopedVoiceWithOneFrameLeftEndsAfterIt)
{
    for (bool wide : { false, true }) {
        for (OutputMode mode : { OutputMode::Stereo, OutputMode::Mono, OutputMode::Surround }) {
            const SampleData sample(wide, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0 });
            std::vector<int32_t> dest(200, 0);
            MixParams params = Params(sample, dest, 100);
            params.length = 10;
            params.posInt = 9;
            params.flags = VOICE_ACTIVE | 0x60; // other bits pass through
            SelectMixRoutine(wide, LoopKind::None, mode)(params);
            SCOPED_TRACE(std::string(ModeName(mode)) + (wide ? " 16-bit" : " 8-bit"));
            EXPECT_NE(dest[0], 0);
            EXPECT_EQ(dest[EntriesPerFrame(mode)], 0);
            EXPECT_EQ(params.flags, 0x60);
            EXPECT_EQ(params.posInt, 10u);
            EXPECT_EQ(params.remaining, 99u);
        }
    }
}

TEST(MixRoutines, StereoPrecheckSeesTheEndWithinTheCall)
{
    const SampleData sample(false, std::vector<int>(106, 1));
    // Step 1/2 from 100: 11 frames would end at 105.5, so the end lies inside the call; ten
    // frames (100 .. 104.5) are produced and the voice ends before the eleventh.
    std::vector<int32_t> dest(22, 0);
    MixParams params = Params(sample, dest, 11);
    params.length = 105;
    params.posInt = 100;
    params.stepInt = 0;
    params.stepFrac = 32768;
    Mix8NoLoopStereo(params);
    EXPECT_EQ(params.willCross, 1u);
    EXPECT_EQ(params.flags & VOICE_ACTIVE, 0u);
    EXPECT_EQ(params.posInt, 105u);
    EXPECT_EQ(params.posFrac, 0u);
    for (int frame = 0; frame < 11; ++frame) {
        EXPECT_EQ(dest[2 * frame], frame < 10 ? 1024 : 0) << "frame " << frame;
    }

    // Nine frames end at 104.5: no frame can reach the end and the voice plays on.
    std::vector<int32_t> shorter(18, 0);
    MixParams params9 = Params(sample, shorter, 9);
    params9.length = 105;
    params9.posInt = 100;
    params9.stepInt = 0;
    params9.stepFrac = 32768;
    Mix8NoLoopStereo(params9);
    EXPECT_EQ(params9.willCross, 0u);
    EXPECT_EQ(params9.flags, VOICE_ACTIVE);
    EXPECT_EQ(params9.posInt, 104u);
    EXPECT_EQ(params9.posFrac, 32768u);
    EXPECT_EQ(shorter[16], 1024);
}

TEST(MixRoutines, SilentStereoVoiceOnlyMovesThePosition)
{
    const SampleData sample(false, std::vector<int>(120, 50));
    std::vector<int32_t> dest(80, 0);

    // Forward loop 80..100, from 90 by 7 for 40 frames: 370, back into the loop as by
    // repeated subtraction (370 - 14 × 20 = 90).
    MixParams looped = Params(sample, dest, 40);
    looped.volLeft = looped.volRight = 0;
    looped.posInt = 90;
    looped.posFrac = 1234;
    looped.stepInt = 7;
    looped.loopEnd = 100;
    looped.loopLength = 20;
    looped.length = 120;
    Mix8ForwardStereo(looped);
    EXPECT_EQ(looped.posInt, 90u);
    EXPECT_EQ(looped.posFrac, 1234u);
    EXPECT_EQ(looped.flags, VOICE_ACTIVE);

    // Unlooped: the voice ends where the frame loop would stop, at the first position at or
    // beyond the end (90 + 5 × 7), with 35 frames left unproduced.
    MixParams once = Params(sample, dest, 40);
    once.volLeft = once.volRight = 0;
    once.posInt = 90;
    once.stepInt = 7;
    once.length = 119;
    Mix16NoLoopStereo(once);
    EXPECT_EQ(once.posInt, 125u);
    EXPECT_EQ(once.remaining, 35u);
    EXPECT_EQ(once.flags & VOICE_ACTIVE, 0u);

    EXPECT_EQ(dest, std::vector<int32_t>(80, 0));
}

// The frames a ping-pong voice over Ramp(70) (s[i] = i) sounds, in 1/1024 of a sample value.
std::vector<int32_t> PingPongFrames(uint32_t posInt, uint32_t posFrac, uint32_t stepFrac, bool backward, uint32_t count,
    uint8_t *flagsOut = nullptr, uint32_t *posOut = nullptr)
{
    const SampleData sample(false, Ramp(70));
    std::vector<int32_t> dest(2 * count, 0);
    MixParams params = Params(sample, dest, count);
    params.loopStart = 40;
    params.loopEnd = 60;
    params.length = 69;
    params.posInt = posInt;
    params.posFrac = posFrac;
    params.stepInt = stepFrac == 0 ? 1 : 0;
    params.stepFrac = stepFrac;
    params.flags = VOICE_ACTIVE | (backward ? VOICE_BACKWARD : 0);
    Mix8PingPongStereo(params);
    if (flagsOut)
        *flagsOut = params.flags;
    if (posOut)
        *posOut = params.posInt;
    std::vector<int32_t> frames;
    for (uint32_t i = 0; i < count; ++i)
        frames.push_back(dest[2 * i]);
    return frames;
}

// Loop 40..59: forwards up to 59, then 59 again and down to 40, then 40 again and up: the loop
// repeats every 40 samples. A turn reflects the position, so the voice keeps its phase.
TEST(MixRoutines, PingPongStartsBackwardsAndReflectsAtEitherEnd)
{
    const auto k = [](double value) { return static_cast<int32_t>(value * 1024); };
    uint8_t flags = 0;
    uint32_t pos = 0;

    EXPECT_EQ(PingPongFrames(50, 0, 0, true, 5, &flags, &pos), (std::vector { k(50), k(49), k(48), k(47), k(46) }));
    EXPECT_EQ(pos, 45u);
    EXPECT_EQ(flags, VOICE_ACTIVE | VOICE_BACKWARD);

    // Whole steps: 57 58 59, position 60 reflects to 59 going down.
    EXPECT_EQ(
        PingPongFrames(57, 0, 0, false, 6, &flags, &pos), (std::vector { k(57), k(58), k(59), k(59), k(58), k(57) }));
    EXPECT_EQ(pos, 56u);
    EXPECT_EQ(flags, VOICE_ACTIVE | VOICE_BACKWARD);

    // Steps of 3/4: between 59 and the turn the last sample is its own follower (59, not 59.5
    // towards s[60], which lies outside the loop); 60.25 reflects to 58.75.
    EXPECT_EQ(
        PingPongFrames(58, 0, 49152, false, 6), (std::vector { k(58), k(58.75), k(59), k(58.75), k(58), k(57.25) }));

    // At the start: 41, 40, then 39 reflects to 40 going up.
    EXPECT_EQ(PingPongFrames(41, 0, 0, true, 4, &flags, &pos), (std::vector { k(41), k(40), k(40), k(41) }));
    EXPECT_EQ(pos, 42u);
    EXPECT_EQ(flags, VOICE_ACTIVE);

    // Below the loop start going down both samples are the first one (39.75 sounds s[40]), and
    // 39.0 reflects to 40.0.
    EXPECT_EQ(PingPongFrames(40, 32768, 49152, true, 4), (std::vector { k(40.5), k(40), k(40), k(40.75) }));
}

// The loop's last sample is followed by the sample playback goes on with, whatever lies after
// the loop in the data: the loop start for a forward loop, itself at a ping-pong turn.
TEST(MixRoutines, LoopSeamReadsOnlyTheLoop)
{
    struct Case {
        LoopKind loop;
        int32_t expected; // the sample value sounding at 59.5
    };
    for (bool wide : { false, true }) {
        for (const Case c : { Case { LoopKind::Forward, 20 }, Case { LoopKind::PingPong, 30 } }) {
            SCOPED_TRACE(std::string(LoopName(c.loop)) + (wide ? " 16-bit" : " 8-bit"));
            const int scale = wide ? 4 : 1; // 16-bit samples lose their low 2 bits
            std::vector<int> values(62, 100 * scale); // outside the loop: 100
            for (int i = 40; i < 60; ++i)
                values[i] = (i == 40 ? 10 : 30) * scale;
            const SampleData sample(wide, values);
            std::vector<int32_t> dest(2, 0);
            MixParams params = Params(sample, dest, 1);
            params.loopStart = 40;
            params.loopEnd = 60;
            params.loopLength = 20;
            params.length = 61;
            params.posInt = 59;
            params.posFrac = 32768;
            SelectMixRoutine(wide, c.loop, OutputMode::Mono)(params);
            EXPECT_EQ(dest[0], wide ? c.expected * 16 : c.expected * 1024);
        }
    }
}

TEST(MixRoutines, FactorZeroStillAdvancesAndLoops)
{
    const SampleData sample(true, Ramp(30, 1000));
    std::vector<int32_t> dest(20, 0);

    MixParams pingPong = Params(sample, dest, 10);
    pingPong.volLeft = pingPong.volRight = 0;
    pingPong.loopStart = 10;
    pingPong.loopEnd = 20;
    pingPong.length = 29;
    pingPong.posInt = 17;
    pingPong.stepInt = 1;
    Mix16PingPongStereo(pingPong); // 17 18 19 (turn) 19 18 17 16 15 14 13
    EXPECT_EQ(pingPong.posInt, 12u);
    EXPECT_EQ(pingPong.flags, VOICE_ACTIVE | VOICE_BACKWARD);

    MixParams mono = Params(sample, dest, 10);
    mono.volLeft = 0;
    mono.loopEnd = 20;
    mono.loopLength = 8;
    mono.length = 29;
    mono.posInt = 17;
    mono.stepInt = 1;
    Mix16ForwardMono(mono); // 17 18 19 (wrap) 12 .. 18
    EXPECT_EQ(mono.posInt, 19u);

    EXPECT_EQ(dest, std::vector<int32_t>(20, 0));
}

TEST(MixRoutines, NoFramesAskedNothingDone)
{
    const SampleData sample(false, Ramp(10));
    for (MixRoutine routine : kMixRoutines) {
        std::vector<int32_t> dest(2, 7);
        MixParams params = Params(sample, dest, 0);
        params.length = 5;
        params.loopEnd = 5;
        params.loopLength = 5;
        params.posInt = 3;
        routine(params);
        EXPECT_EQ(dest, std::vector<int32_t>(2, 7));
        EXPECT_EQ(params.posInt, 3u);
        EXPECT_EQ(params.flags, VOICE_ACTIVE);
    }
}

// A step that spans the loop reflects more than once; a forward step beyond the loop length
// would leave the loop. Both keep to the loop and finish.
TEST(MixRoutines, StepsWiderThanTheLoopStayInsideIt)
{
    const SampleData sample(false, Ramp(20, 1));
    for (OutputMode mode : { OutputMode::Stereo, OutputMode::Mono, OutputMode::Surround }) {
        SCOPED_TRACE(ModeName(mode));
        std::vector<int32_t> dest(100, 0);
        MixParams pingPong = Params(sample, dest, 50);
        pingPong.loopStart = 10;
        pingPong.loopEnd = 14;
        pingPong.length = 19;
        pingPong.stepInt = 8;
        SelectMixRoutine(false, LoopKind::PingPong, mode)(pingPong);
        EXPECT_EQ(pingPong.remaining, 0u);
        // Every frame sounds a sample below the loop end, none from beyond it.
        for (size_t i = 0; i < 50 * EntriesPerFrame(mode); i += EntriesPerFrame(mode)) {
            EXPECT_GE(dest[i], 1 * 1024);
            EXPECT_LE(dest[i], 14 * 1024);
        }

        // Started far beyond the sample: folded into the loop, no read outside.
        std::fill(dest.begin(), dest.end(), 0);
        MixParams outside = pingPong;
        outside.dest = dest.data();
        outside.posInt = 1000;
        outside.stepInt = 1;
        outside.flags = VOICE_ACTIVE | VOICE_BACKWARD;
        SelectMixRoutine(false, LoopKind::PingPong, mode)(outside);
        EXPECT_GE(dest[0], 11 * 1024); // s[10..13] = 11..14
        EXPECT_LE(dest[0], 14 * 1024);
        EXPECT_GE(outside.posInt, 10u);
        EXPECT_LE(outside.posInt, 13u);

        std::fill(dest.begin(), dest.end(), 0);
        MixParams forward = Params(sample, dest, 50);
        forward.loopEnd = 15;
        forward.loopLength = 4;
        forward.length = 19;
        forward.posInt = 13;
        forward.stepInt = 9;
        SelectMixRoutine(false, LoopKind::Forward, mode)(forward);
        for (size_t i = EntriesPerFrame(mode); i < 50 * EntriesPerFrame(mode); i += EntriesPerFrame(mode)) {
            EXPECT_GE(dest[i], 12 * 1024); // s[11..14]
            EXPECT_LE(dest[i], 15 * 1024);
        }
    }
}

// ---- The reference: one frame at a time, the position as a separate integer and 16-bit
// fraction (a whole 1/65536 count for ping-pong), every boundary tested before every frame, no
// end position worked out ahead and no silent shortcut.

int32_t ReferenceValue(bool sixteenBit, const uint8_t *data, size_t ia, size_t ib, uint32_t f)
{
    int32_t a, b;
    if (sixteenBit) {
        int16_t wa, wb;
        std::memcpy(&wa, data + 2 * ia, 2);
        std::memcpy(&wb, data + 2 * ib, 2);
        a = wa >> 2;
        b = wb >> 2;
        return (a * 65536 + (b - a) * int32_t(f)) >> 12;
    }
    a = static_cast<int8_t>(data[ia]);
    b = static_cast<int8_t>(data[ib]);
    return (a * 65536 + (b - a) * int32_t(f)) >> 6;
}

void ReferenceFrame(OutputMode mode, int32_t *&dest, int32_t v, const MixParams &p)
{
    const auto add = [](int32_t &entry, int64_t product) {
        entry = static_cast<int32_t>(static_cast<uint32_t>(entry) + static_cast<uint32_t>(product));
    };
    add(dest[0], int64_t(v) * p.volLeft);
    if (mode == OutputMode::Stereo) {
        add(dest[1], int64_t(v) * p.volRight);
    } else if (mode == OutputMode::Surround) {
        add(dest[1], -(int64_t(v) * p.volLeft));
    }
    dest += EntriesPerFrame(mode);
}

void ReferenceForward(uint32_t &posInt, uint32_t &posFrac, const MixParams &p)
{
    posFrac += p.stepFrac & 0xFFFF;
    posInt += p.stepInt + (posFrac >> 16);
    posFrac &= 0xFFFF;
}

// Ping-pong, in 1/65536 sample: forwards over [S, E), backwards over (S − 1, E − 1], and a
// position beyond either end reflected about the half sample past the end sample, which is thus
// heard twice. Reflecting twice moves a position by the whole period 2L, so an excess of more
// than 2L is first cut to its remainder.
void ReferencePingPong(bool sixteenBit, OutputMode mode, MixParams &p)
{
    const uint8_t *data = static_cast<const uint8_t *>(p.data);
    int32_t *dest = p.dest;
    const int64_t one = 65536;
    const int64_t first = p.loopStart;
    const int64_t last = int64_t(p.loopEnd) - 1;
    const int64_t top = (last + 1) * one; // forwards below it
    const int64_t bottom = (first - 1) * one; // backwards above it
    const int64_t period = 2 * (last + 1 - first) * one;
    const int64_t step = int64_t(p.stepInt) * one + (p.stepFrac & 0xFFFF);
    bool backward = p.flags & VOICE_BACKWARD;
    int64_t pos = (backward ? int64_t(int32_t(p.posInt)) : int64_t(p.posInt)) * one + (p.posFrac & 0xFFFF);

    const auto inRange = [&] { return backward ? pos > bottom && pos <= top - one : pos < top; };
    if (!inRange()) {
        // Entering outside the range of its direction: placed where its position in the
        // mirrored loop, x from 0 to 2L, says.
        int64_t x = (backward ? period - one - (pos - first * one) : pos - first * one) % period;
        x = x < 0 ? x + period : x;
        backward = x >= period / 2;
        pos = backward ? first * one + period - one - x : first * one + x;
    }
    const auto settle = [&] {
        while (!inRange()) {
            if (backward) {
                pos = bottom - (bottom - pos) % period;
                pos = 2 * bottom + one - pos;
            } else {
                pos = top + (pos - top) % period;
                pos = 2 * top - one - pos;
            }
            backward = !backward;
        }
    };
    for (uint32_t remaining = p.frameCount; remaining != 0; --remaining) {
        settle();
        const int64_t i = pos >> 16;
        const int64_t a = backward && i < first ? first : i;
        const int64_t b = i + 1 > last ? last : i + 1;
        ReferenceFrame(mode, dest, ReferenceValue(sixteenBit, data, size_t(a), size_t(b), uint32_t(pos & 0xFFFF)), p);
        pos += backward ? -step : step;
    }
    settle();
    p.flags = backward ? (p.flags | VOICE_BACKWARD) : (p.flags & ~VOICE_BACKWARD);
    p.posInt = static_cast<uint32_t>(pos >> 16);
    p.posFrac = static_cast<uint32_t>(pos & 0xFFFF);
}

void ReferenceMix(bool sixteenBit, LoopKind loop, OutputMode mode, MixParams &p)
{
    if (loop == LoopKind::PingPong) {
        ReferencePingPong(sixteenBit, mode, p);
        return;
    }
    const uint8_t *data = static_cast<const uint8_t *>(p.data);
    int32_t *dest = p.dest;
    uint32_t posInt = p.posInt;
    uint32_t posFrac = p.posFrac;
    const auto wrap = [&] {
        while (loop == LoopKind::Forward && posInt >= p.loopEnd) {
            posInt -= p.loopLength;
        }
    };
    uint32_t remaining = p.frameCount;
    while (remaining != 0) {
        if (loop == LoopKind::None && posInt >= p.length) {
            p.flags &= ~VOICE_ACTIVE;
            break;
        }
        wrap();
        // A forward loop's last sample is followed by the sample it wraps to.
        const size_t next
            = loop == LoopKind::Forward && posInt + 1 == p.loopEnd ? posInt + 1 - p.loopLength : size_t(posInt) + 1;
        ReferenceFrame(mode, dest, ReferenceValue(sixteenBit, data, posInt, next, posFrac), p);
        ReferenceForward(posInt, posFrac, p);
        --remaining;
    }
    wrap();
    p.posInt = posInt;
    p.posFrac = posFrac;
    p.remaining = remaining;
}

struct RoutineCase {
    bool sixteenBit;
    LoopKind loop;
    OutputMode mode;
    MixIsa isa;
};

std::string RoutineName(const RoutineCase &c)
{
    return std::string("Mix") + (c.sixteenBit ? "16" : "8") + LoopName(c.loop) + ModeName(c.mode) + "_"
        + MixIsaName(c.isa);
}

std::string CaseName(const testing::TestParamInfo<RoutineCase> &info) { return RoutineName(info.param); }

void PrintTo(const RoutineCase &c, std::ostream *os) { *os << RoutineName(c); }

// Every instruction set must give the reference's bytes; the one in use before is put back.
class RoutineMatchesReference : public testing::TestWithParam<RoutineCase> {
protected:
    void SetUp() override
    {
        if (!SetMixInstructionSet(GetParam().isa)) {
            GTEST_SKIP() << MixIsaName(GetParam().isa) << " is not supported on this processor";
        }
    }
    void TearDown() override { SetMixInstructionSet(previous_); }

private:
    MixIsa previous_ = MixInstructionSet();
};

TEST_P(RoutineMatchesReference, OverRandomPositionsStepsVolumesAndLoops)
{
    const RoutineCase c = GetParam();
    const MixRoutine routine = SelectMixRoutine(c.sixteenBit, c.loop, c.mode);
    std::mt19937 rng(0x7a4e + static_cast<unsigned>(MixRoutineIndex(c.sixteenBit, c.loop, c.mode)));
    const auto uniform = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
    const bool precheckForm = c.mode == OutputMode::Stereo && c.loop != LoopKind::PingPong;

    for (int round = 0; round < 600; ++round) {
        // The sample: `count` samples plus the follower, at an odd address for half the 16-bit
        // cases, in a buffer the sanitizer guards. Now and then a long one, for long runs of
        // frames between the loop's ends.
        const uint32_t count = uniform(0, 7) == 0 ? uniform(200, 3000) : uniform(2, 200);
        std::vector<int> values(count + 1);
        for (int &v : values) {
            v = c.sixteenBit ? int(uniform(0, 65535)) - 32768 : int(uniform(0, 255)) - 128;
        }
        const SampleData sample(c.sixteenBit, values, c.sixteenBit ? uniform(0, 1) : 0);

        MixParams p;
        p.data = sample.Data();
        p.length = count;
        p.loopEnd = uniform(1, count);
        p.loopLength = uniform(1, p.loopEnd);
        p.loopStart = uniform(0, p.loopEnd - 1);
        p.posInt = uniform(0, 8) == 0 ? uniform(0, 3 * count) : uniform(0, count - 1);
        p.posFrac = uniform(0, 65535);
        const uint32_t stepKind = uniform(0, 9);
        p.stepInt = stepKind < 6 ? uniform(0, 2) : stepKind < 9 ? uniform(0, 2 * count) : 0;
        p.stepFrac = uniform(0, 0x1FFFF);
        bool wrapsAround = false;
        if (c.loop != LoopKind::Forward && uniform(0, 15) == 0) {
            p.stepInt = uniform(0, UINT32_MAX); // wraps the 32-bit position around (unlooped)
            wrapsAround = true;
        }
        const uint32_t volumeKind = uniform(0, 4);
        // Factors beyond the mixer's 0..64 still multiply modulo 2^32.
        const uint32_t volumeLimit = volumeKind == 4 ? UINT32_MAX : 64;
        p.volLeft = volumeKind == 0 ? 0 : uniform(0, volumeLimit);
        p.volRight = volumeKind == 0 ? 0 : uniform(0, volumeLimit);
        p.flags = static_cast<uint8_t>(uniform(0, 255) | VOICE_ACTIVE);
        p.frameCount = count > 200 ? uniform(1, 4000) : uniform(1, 300);

        std::vector<int32_t> dest(p.frameCount * EntriesPerFrame(c.mode));
        for (int32_t &entry : dest) {
            entry = static_cast<int32_t>(uniform(0, UINT32_MAX));
        }
        std::vector<int32_t> expectedDest = dest;
        MixParams expected = p;
        expected.dest = expectedDest.data();
        ReferenceMix(c.sixteenBit, c.loop, c.mode, expected);
        p.dest = dest.data();
        routine(p);

        SCOPED_TRACE(testing::Message() << "round " << round << " count " << count << " pos " << expected.posInt);
        ASSERT_EQ(dest, expectedDest);
        // The silent shortcuts leave the voice where the frame loops would, except for an
        // unlooped voice whose step wraps the 32-bit position round, which the frame loop
        // follows and the shortcut does not.
        if (!(precheckForm && p.volLeft == 0 && p.volRight == 0 && wrapsAround)) {
            ASSERT_EQ(p.posInt, expected.posInt);
            ASSERT_EQ(p.posFrac, expected.posFrac);
            ASSERT_EQ(p.flags, expected.flags);
            if (c.loop == LoopKind::None) {
                ASSERT_EQ(p.remaining, expected.remaining);
            }
        }
    }
}

std::vector<RoutineCase> AllRoutines()
{
    std::vector<RoutineCase> cases;
    for (OutputMode mode : { OutputMode::Stereo, OutputMode::Mono, OutputMode::Surround }) {
        for (bool wide : { false, true }) {
            for (LoopKind loop : { LoopKind::None, LoopKind::Forward, LoopKind::PingPong }) {
                for (MixIsa isa : kAllMixIsas) {
                    cases.push_back({ wide, loop, mode, isa });
                }
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, RoutineMatchesReference, testing::ValuesIn(AllRoutines()), CaseName);

TEST(MixRoutines, InstructionSetSwitchesOnlyToSupportedForms)
{
    const MixIsa before = MixInstructionSet();
    EXPECT_TRUE(MixIsaSupported(MixIsa::Scalar));
    for (MixIsa isa : kAllMixIsas) {
        EXPECT_EQ(SetMixInstructionSet(isa), MixIsaSupported(isa)) << MixIsaName(isa);
        if (MixIsaSupported(isa)) {
            EXPECT_EQ(MixInstructionSet(), isa);
        } else {
            EXPECT_NE(MixInstructionSet(), isa);
        }
    }
    SetMixInstructionSet(before);
}

TEST(MixRoutines, TableOrderFollowsTheIndexLayout)
{
    EXPECT_EQ(kMixRoutines[0], Mix8NoLoopStereo);
    EXPECT_EQ(kMixRoutines[MixRoutineIndex(true, LoopKind::PingPong, OutputMode::Stereo)], Mix16PingPongStereo);
    EXPECT_EQ(kMixRoutines[MixRoutineIndex(false, LoopKind::Forward, OutputMode::Mono)], Mix8ForwardMono);
    EXPECT_EQ(kMixRoutines[MixRoutineIndex(true, LoopKind::None, OutputMode::Surround)], Mix16NoLoopSurround);
    EXPECT_EQ(kMixRoutines[17], Mix16PingPongSurround);
}

} // namespace
} // namespace tarn
