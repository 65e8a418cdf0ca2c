// mixer_test.cpp -- the mixer: block geometry and tables, tick-exact segments, music channels,
// effect voices and the clipped conversion
#include "engine/sound/mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tarn {
namespace {

constexpr uint32_t k16BitStereo = MIXER_16BIT | MIXER_STEREO;

// A stand-in for the music player: it records, at every tick, where channel 0 stands.
struct RecordingPlayer : XmModule {
    std::vector<uint32_t> tickPositions;
    uint32_t tickSamplesAfterTick = 0; // what the tick sets, when not 0

    static void Tick(Mixer &mixer)
    {
        auto *self = static_cast<RecordingPlayer *>(mixer.currentPlayer);
        self->tickPositions.push_back(self->channels[0].posInt);
        if (self->tickSamplesAfterTick != 0) {
            self->tickSamples = self->tickSamplesAfterTick;
        }
    }
};

// A module of `channels` silent channels with one 8-bit sample, attached to slot 0.
struct MusicFixture {
    XmInstrument instrument;
    XmSample sample;
    RecordingPlayer player;

    MusicFixture(Mixer &mixer, uint32_t channels, std::vector<int8_t> data, uint8_t type = 0)
    {
        sample.length = static_cast<uint32_t>(data.size());
        sample.type = type;
        sample.data = std::make_unique<uint8_t[]>(data.size() + 2); // with the zero follower
        std::memcpy(sample.data.get(), data.data(), data.size());
        player.channelCount = channels;
        player.channels = std::make_unique<XmChannel[]>(channels);
        for (uint32_t c = 0; c < channels; ++c) {
            XmChannel &channel = player.channels[c];
            channel.instrument = &instrument;
            channel.sample = &sample;
            channel.period = 428;
            channel.fadeVolume = 65536;
            channel.envVolume = 64;
            channel.envPan = 32;
            channel.pan = 128;
        }
        mixer.players[0] = &player;
        mixer.playerTicks[0] = &RecordingPlayer::Tick;
        mixer.currentPlayer = &player;
    }
    XmChannel &Channel(uint32_t c = 0) { return player.channels[c]; }
};

std::vector<int8_t> Ramp8(size_t count)
{
    std::vector<int8_t> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = static_cast<int8_t>(int(i % 101) - 50);
    }
    return values;
}

// ---- Construction.

struct GeometryCase {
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
        Mixer mixer(c.flags, 44100, 32, nullptr, c.bytes);
        EXPECT_EQ(mixer.blockSamples, c.samples);
        EXPECT_EQ(mixer.blockFrames, c.frames);
        EXPECT_EQ(mixer.effectsVolume, 64);
        ASSERT_NE(mixer.emptyPattern, nullptr);
        for (uint32_t i = 0; i < kEmptyPatternBytes; ++i) {
            EXPECT_EQ(mixer.emptyPattern[i], 0);
        }
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(mixer.voices[i].flags.load(), 0u);
        }
        for (XmModule *player : mixer.players) {
            EXPECT_EQ(player, nullptr);
        }
    }
}

TEST(Mixer, TablesHoldTruncatedSineAndFrequencies)
{
    const Mixer mixer(k16BitStereo, 44100, 32, nullptr, 64);
    const std::pair<int, int16_t> sine[]
        = { { 0, 0 }, { 1, 6 }, { 32, 181 }, { 64, 256 }, { 128, 0 }, { 192, -256 }, { 255, -6 } };
    for (auto [k, value] : sine) {
        EXPECT_EQ(mixer.waveTable[k], value) << "k " << k;
    }
    EXPECT_EQ(mixer.freqTable[0], 535232u);
    EXPECT_EQ(mixer.freqTable[64], 505191u);
    EXPECT_EQ(mixer.freqTable[767], 267857u);
}

// ---- Blocks and conversion.

TEST(Mixer, EmptyMixerOutputsSilenceInEitherFormat)
{
    for (auto [flags, silence] :
        { std::pair { k16BitStereo, 0 }, { MIXER_16BIT, 0 }, { MIXER_STEREO, 128 }, { 0u, 128 } }) {
        std::vector<uint8_t> out(1024, 0x55);
        Mixer mixer(flags, 44100, 32, out.data(), 1000);
        mixer.MixBlock();
        for (size_t i = 0; i < 1000; ++i) {
            ASSERT_EQ(out[i], silence) << "flags " << flags << " byte " << i;
        }
        EXPECT_EQ(out[1000], 0x55);
    }
}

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
    std::vector<uint8_t> wide(2 * kCount);
    std::vector<uint8_t> narrow(kCount);
    ConvertBlock(mixed.data(), kCount, MIXER_16BIT, wide.data());
    ConvertBlock(mixed.data(), kCount, 0, narrow.data());
    for (size_t i = 0; i < kCount; ++i) {
        const Case &c = cases[i % std::size(cases)];
        int16_t sample;
        std::memcpy(&sample, &wide[2 * i], 2);
        EXPECT_EQ(sample, c.wide) << c.mixed << " at " << i;
        EXPECT_EQ(narrow[i], c.narrow) << c.mixed << " at " << i;
    }
}

// 5512 samples with ticks of 1764 and none done: segments of 1764, 1764, 1764 and 220, a tick
// after each of the first three, 220 carried into the next block. The rate makes the channel's
// step exactly one sample per frame (Amiga period 28 → 511337 Hz), so its position counts frames.
TEST(Mixer, BlockIsSplitExactlyAtTheTicks)
{
    std::vector<uint8_t> out(11024);
    Mixer mixer(k16BitStereo, 511337, 32, out.data(), 11024);
    MusicFixture music(mixer, 1, Ramp8(8000));
    music.Channel().flags = VOICE_ACTIVE;
    music.Channel().period = 28;
    music.Channel().volume = 64;
    music.player.globalVolume = 64;
    music.player.tickSamples = 1764;
    music.player.tickSamplesDone = 0;

    mixer.MixBlock();
    EXPECT_EQ(music.player.tickPositions, (std::vector<uint32_t> { 882, 1764, 2646 }));
    EXPECT_EQ(music.player.tickSamplesDone, 220u);
    EXPECT_EQ(music.Channel().posInt, 2756u);
    // The segments lie back to back: the block is the ramp without a seam, 32 per side.
    for (uint32_t frame = 0; frame < 2756; ++frame) {
        const int32_t expected = (int(frame % 101) - 50) * 1024 * 32;
        ASSERT_EQ(mixer.mixBuffer[2 * frame], expected) << "frame " << frame;
        ASSERT_EQ(mixer.mixBuffer[2 * frame + 1], expected) << "frame " << frame;
    }

    mixer.MixBlock();
    EXPECT_EQ(music.player.tickPositions[3], 2756u + (1764 - 220) / 2);
}

TEST(Mixer, FreshlyAttachedPlayerTicksBeforeItsFirstSample)
{
    // 100 frames per block, 50 per tick, one sample per frame.
    std::vector<uint8_t> out(400);
    Mixer mixer(k16BitStereo, 511337, 32, out.data(), 400);
    MusicFixture music(mixer, 1, Ramp8(300));
    music.Channel().flags = VOICE_ACTIVE;
    music.Channel().period = 28;
    music.player.tickSamples = 100;
    music.player.tickSamplesDone = 100;
    mixer.MixBlock();
    // The last tick falls on the block's end and runs at the end of this block.
    EXPECT_EQ(music.player.tickPositions, (std::vector<uint32_t> { 0, 50, 100 }));
    EXPECT_EQ(music.player.tickSamplesDone, 0u);
}

TEST(Mixer, TickOfNoLengthDoesNotHangTheBlock)
{
    std::vector<uint8_t> out(400);
    Mixer mixer(k16BitStereo, 44100, 32, out.data(), 400);
    MusicFixture music(mixer, 1, Ramp8(100));
    music.player.tickSamples = 0;
    mixer.MixBlock();
    EXPECT_EQ(music.player.tickPositions.size(), 1u);

    // A tick that sets a length is honoured from there on.
    music.player.tickSamplesAfterTick = 50;
    mixer.MixBlock();
    EXPECT_EQ(music.player.tickPositions.size(), 1u + 1 + 200 / 50);
}

// ---- Music channels.

struct PanCase {
    uint32_t formatFlags;
    int16_t pan;
    uint8_t envPan;
    uint32_t channelFlags;
    uint16_t finalPan;
    uint32_t volLeft, volRight;
    OutputMode routine;
};

TEST(Mixer, ChannelPanningGivesSideFactors)
{
    // clang-format off
    const PanCase cases[] = {
        {k16BitStereo,   0, 32, 0,                0, 64,  0, OutputMode::Stereo},
        {k16BitStereo, 255, 32, 0,              255,  0, 63, OutputMode::Stereo},
        {k16BitStereo, 128, 64, 0,              256,  0, 64, OutputMode::Stereo}, // envelope hard right
        {k16BitStereo, 128,  0, 0,                0, 64,  0, OutputMode::Stereo},
        {k16BitStereo, 192, 48, 0,         192 + 32,  8, 56, OutputMode::Stereo},
        {k16BitStereo, -10, 64, 0,                0, 64,  0, OutputMode::Stereo}, // negative → 0
        {k16BitStereo, 300, 32, 0,              256,  0, 64, OutputMode::Stereo}, // 257..1024 → 256
        {k16BitStereo,   0, 32, VOICE_SURROUND, 128, 32, 32, OutputMode::Surround},
        {MIXER_16BIT,    0, 32, 0,              128, 32, 32, OutputMode::Mono},
    };
    // clang-format on
    for (const PanCase &c : cases) {
        std::vector<uint8_t> out(400);
        Mixer mixer(c.formatFlags, 44100, 32, out.data(), 400);
        MusicFixture music(mixer, 1, std::vector<int8_t>(300, 10));
        XmChannel &channel = music.Channel();
        channel.flags = VOICE_ACTIVE | c.channelFlags;
        channel.pan = c.pan;
        channel.envPan = c.envPan;
        channel.volume = 64;
        std::vector<int32_t> dest(200, 0);
        mixer.MixChannels(dest.data(), 200);
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " envPan " << int(c.envPan));
        EXPECT_EQ(channel.finalPan, c.finalPan);
        EXPECT_EQ(mixer.params.volLeft, c.volLeft);
        EXPECT_EQ(mixer.params.volRight, c.volRight);
        const int32_t v = 10 * 1024;
        if (c.routine == OutputMode::Mono) {
            EXPECT_EQ(dest[1], v * int32_t(c.volLeft));
        } else {
            EXPECT_EQ(dest[0], v * int32_t(c.volLeft));
            EXPECT_EQ(dest[1], c.routine == OutputMode::Surround ? -v * int32_t(c.volLeft) : v * int32_t(c.volRight));
        }
    }
}

struct StepCase {
    uint8_t modeFlags;
    uint32_t channelFlags;
    int32_t period;
    int16_t vibrato, autoVibrato;
    uint32_t stepInt, stepFrac;
};

TEST(Mixer, ChannelStepFromPeriodInEitherTable)
{
    // clang-format off
    const StepCase cases[] = {
        {XM_LINEAR,    0,            4608,  0, 0,  0, 12416}, // 535232 >> 6 = 8363 Hz
        {XM_LINEAR,    0,            4600,  4, 4,  0, 12416}, // both vibratos add
        {XM_LINEAR | XM_GLISSANDO, CHANNEL_PORTA, 4600, 0, 0, 0, 12416}, // to the semitone
        {XM_LINEAR | XM_GLISSANDO, 0, 4600,  0, 0,  0, 12512}, // no portamento: not rounded
        {XM_LINEAR,    0,               0,  0, 0, 11, 29856}, // clamped to 64
        {XM_LINEAR,    0,            9000,  0, 0,  0,   720}, // clamped to 7743: 493 Hz
        {0,            0,             428,  0, 0,  0, 49712}, // 14317456 / 428 = 33452 Hz
        {0,            0,              10,  0, 0, 11, 38976}, // clamped to 28
        {0,            0,         INT32_MAX, 0, 0, 0,   720}, // clamped to 29024: 493 Hz
    };
    // clang-format on
    for (const StepCase &c : cases) {
        std::vector<uint8_t> out(400);
        Mixer mixer(k16BitStereo, 44100, 32, out.data(), 400);
        MusicFixture music(mixer, 1, std::vector<int8_t>(300, 0));
        music.player.modeFlags = c.modeFlags;
        XmChannel &channel = music.Channel();
        channel.flags = VOICE_ACTIVE | c.channelFlags;
        channel.period = c.period;
        channel.vibratoOffset = c.vibrato;
        channel.autoVibratoOffset = c.autoVibrato;
        std::vector<int32_t> dest(200, 0);
        mixer.MixChannels(dest.data(), 200);
        EXPECT_EQ(channel.stepInt, c.stepInt) << "period " << c.period;
        EXPECT_EQ(channel.stepFrac, c.stepFrac) << "period " << c.period;
    }
}

TEST(Mixer, ChannelVolumeChainAndItsLimit)
{
    std::vector<uint8_t> out(400);
    Mixer mixer(k16BitStereo, 44100, 32, out.data(), 400);
    MusicFixture music(mixer, 1, std::vector<int8_t>(300, 0));
    XmChannel &channel = music.Channel();
    const auto factors
        = [&](uint8_t volume, int16_t tremolo, uint32_t fade, uint8_t env, uint32_t global, uint32_t flags = 0) {
              channel.flags = VOICE_ACTIVE | flags;
              channel.posInt = 0;
              channel.volume = volume;
              channel.tremoloOffset = tremolo;
              channel.fadeVolume = fade;
              channel.envVolume = env;
              music.player.globalVolume = global;
              mixer.params.volLeft = mixer.params.volRight = 999;
              std::vector<int32_t> dest(200, 0);
              mixer.MixChannels(dest.data(), 200);
              return std::pair { mixer.params.volLeft, mixer.params.volRight };
          };
    EXPECT_EQ(factors(64, 0, 65536, 64, 64), (std::pair { 32u, 32u }));
    EXPECT_EQ(factors(40, 30, 65536, 64, 64), (std::pair { 32u, 32u })); // tremolo clamped at 64
    EXPECT_EQ(factors(10, -30, 65536, 64, 64), (std::pair { 0u, 0u })); // and at 0
    EXPECT_EQ(factors(64, 0, 32768, 64, 64), (std::pair { 16u, 16u })); // half faded
    EXPECT_EQ(factors(64, 0, 65536, 32, 32), (std::pair { 8u, 8u })); // envelope and global
    EXPECT_EQ(factors(64, 0, 65536, 64, 64, CHANNEL_MUTED), (std::pair { 0u, 0u }));

    // A side factor above 64 is never handed to a routine: the channel sits the segment out,
    // its step updated, its position and flags as they were.
    factors(64, 0, 65536 * 4, 64, 64);
    EXPECT_EQ(mixer.params.volLeft, 999u);
    EXPECT_EQ(channel.posInt, 0u);
    EXPECT_EQ(channel.flags, VOICE_ACTIVE);
    EXPECT_NE(channel.stepFrac, 0u);
}

TEST(Mixer, ChannelsThatMayNotSoundAreSkipped)
{
    std::vector<uint8_t> out(400);
    Mixer mixer(k16BitStereo, 44100, 32, out.data(), 400);
    MusicFixture music(mixer, 3, std::vector<int8_t>(300, 10));
    music.Channel(0).flags = 0;
    music.Channel(1).flags = VOICE_ACTIVE | VOICE_HELD;
    music.Channel(2).flags = VOICE_ACTIVE;
    music.Channel(2).instrument = nullptr;
    for (uint32_t c = 0; c < 3; ++c) {
        music.Channel(c).volume = 64;
    }
    std::vector<int32_t> dest(200, 0);
    mixer.MixChannels(dest.data(), 200);
    EXPECT_EQ(dest, std::vector<int32_t>(200, 0));
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(music.Channel(c).stepFrac, 0u) << c;
        EXPECT_EQ(music.Channel(c).posInt, 0u) << c;
    }
}

TEST(Mixer, ChannelLoopsInBytesBecomeSamples)
{
    // A 16-bit ping-pong sample looped over bytes 20..39 (samples 10..19), with a step of one
    // sample per frame (rate 511337, Amiga period 28).
    std::vector<uint8_t> out(400);
    Mixer mixer(k16BitStereo, 511337, 32, out.data(), 400);
    MusicFixture music(mixer, 1, std::vector<int8_t>(60, 0), LOOP_PINGPONG | SAMPLE_16BIT);
    XmChannel &channel = music.Channel();
    channel.flags = VOICE_ACTIVE;
    channel.period = 28;
    music.sample.loopStart = 20;
    music.sample.loopLast = 19;
    channel.loopStart = 20;
    channel.loopEnd = 40; // exclusive
    channel.posInt = 15;
    std::vector<int32_t> dest(200, 0);
    mixer.MixChannels(dest.data(), 10); // five frames: 15 16 17 18 19, then 20 turns to 19
    EXPECT_EQ(mixer.params.loopStart, 10u);
    EXPECT_EQ(mixer.params.loopEnd, 20u);
    EXPECT_EQ(mixer.params.loopLength, 10u);
    EXPECT_EQ(mixer.params.length, 30u);
    EXPECT_EQ(channel.posInt, 19u);
    EXPECT_EQ(channel.flags, VOICE_ACTIVE | VOICE_BACKWARD);
}

// A loop reaching past the sample is cut where the data ends; a loop with no length plays once.
TEST(Mixer, ChannelLoopsStayInsideTheData)
{
    struct Case {
        uint32_t loopLast;
        bool active;
    };
    for (const Case c : { Case { 500, true }, Case { UINT32_MAX, false } }) { // file loop lengths 501 and 0
        std::vector<uint8_t> out(4000);
        Mixer mixer(k16BitStereo, 511337, 32, out.data(), 4000);
        MusicFixture music(mixer, 1, std::vector<int8_t>(40, 5), LOOP_FORWARD);
        XmChannel &channel = music.Channel();
        channel.flags = VOICE_ACTIVE;
        channel.period = 28;
        channel.volume = 64;
        music.sample.loopLast = c.loopLast;
        channel.loopStart = 30;
        channel.loopEnd = 30 + c.loopLast + 1;
        std::vector<int32_t> dest(1000, 0);
        mixer.MixChannels(dest.data(), 1000);
        SCOPED_TRACE(c.loopLast);
        EXPECT_EQ((channel.flags & VOICE_ACTIVE) != 0, c.active);
        EXPECT_EQ(dest[2 * 39], 5 * 1024 * 32);
        EXPECT_EQ(dest[2 * 40], c.active ? 5 * 1024 * 32 : 0);
        if (c.active) {
            EXPECT_GE(channel.posInt, 30u); // wrapped before the next frame if at 40
            EXPECT_LE(channel.posInt, 40u);
        }
    }
}

// ---- Effect voices.

SampleRecord Effect(const std::vector<int8_t> &data, uint32_t rate = 44100, uint32_t format = 0)
{
    SampleRecord record;
    record.length = static_cast<uint32_t>(data.size());
    record.rate = rate;
    record.format = format;
    record.data = data.data();
    return record;
}

struct VoicePanCase {
    uint32_t formatFlags;
    uint16_t pan;
    int16_t volume;
    uint32_t volLeft, volRight;
};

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
        EXPECT_EQ(mixer.voices[0].flags.load(), VOICE_ACTIVE | (c.pan == kSurroundPan ? VOICE_SURROUND : 0));
        mixer.MixVoice(mixer.voices[0]);
        EXPECT_EQ(mixer.params.volLeft, c.volLeft) << "pan " << c.pan << " volume " << c.volume;
        EXPECT_EQ(mixer.params.volRight, c.volRight) << "pan " << c.pan << " volume " << c.volume;
    }
}

TEST(Mixer, PlaySampleStepFromTheRates)
{
    const std::vector<int8_t> data(16, 0);
    const std::pair<uint32_t, std::pair<uint32_t, uint32_t>> cases[]
        = { { 8363, { 0, 12428 } }, { 22050, { 0, 32768 } }, { 44100, { 1, 0 } }, { 88200 + 11025, { 2, 16384 } } };
    for (const auto &[rate, step] : cases) {
        Mixer mixer(k16BitStereo, 44100, 32, nullptr, 400);
        const SampleRecord record = Effect(data, rate);
        ASSERT_EQ(mixer.PlaySample(&record, 128, 64), 0);
        EXPECT_EQ(mixer.voices[0].stepInt, step.first) << rate;
        EXPECT_EQ(mixer.voices[0].stepFrac, step.second) << rate;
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

    EXPECT_EQ(mixer.PlaySample(nullptr, 128, 64), -1);
    EXPECT_EQ(mixer.PlaySample(&once, 128, 64), 0);
    for (int i = 1; i < 32; ++i) {
        ASSERT_EQ(mixer.PlaySample(&loop, 128, 64), i);
    }
    EXPECT_EQ(mixer.PlaySample(&loop, 128, 64), -1);

    // Voice 0's sample ends within the block; the voice is then free again and is reused from
    // the start with fresh flags.
    mixer.voices[0].pan = kSurroundPan;
    mixer.voices[0].flags = VOICE_ACTIVE | VOICE_SURROUND;
    mixer.MixBlock();
    EXPECT_EQ(mixer.voices[0].flags.load() & VOICE_ACTIVE, 0u);
    EXPECT_NE(mixer.voices[0].posInt, 0u);
    EXPECT_EQ(mixer.PlaySample(&once, 0, 64), 0);
    EXPECT_EQ(mixer.voices[0].posInt, 0u);
    EXPECT_EQ(mixer.voices[0].posFrac, 0u);
    EXPECT_EQ(mixer.voices[0].flags.load(), VOICE_ACTIVE);
    EXPECT_EQ(mixer.PlaySample(&once, 0, 64), -1);
}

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
        ASSERT_EQ(left, 64 * 1024 * 64 >> 10);
        ASSERT_EQ(right, 64 * 1024 * 32 >> 10);
    }
    EXPECT_EQ(mixer.voices[0].posInt, 100u);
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
    SampleRecord loop = Effect(data, 22050, LOOP_FORWARD);
    loop.loopStart = 2;
    loop.loopLength = 3; // to the very end
    SampleRecord pingPong = Effect(data, 88200, LOOP_PINGPONG);
    pingPong.loopStart = 1;
    pingPong.loopLength = 4;
    SampleRecord broken = Effect(data, 44100, LOOP_FORWARD);
    broken.loopStart = 3;
    broken.loopLength = 0; // no loop at all
    for (const SampleRecord *record : { &once, &wideOnce, &loop, &pingPong, &broken }) {
        mixer.PlaySample(record, 0, 64);
    }
    mixer.MixBlock();
    // The last sample only follows the one before: four frames, 10 .. 40.
    EXPECT_EQ(mixer.voices[0].flags.load() & VOICE_ACTIVE, 0u);
    EXPECT_EQ(mixer.voices[0].posInt, 4u);
    EXPECT_EQ(mixer.voices[1].flags.load() & VOICE_ACTIVE, 0u);
    EXPECT_EQ(mixer.voices[2].flags.load(), VOICE_ACTIVE);
    EXPECT_EQ(mixer.voices[3].flags.load() & VOICE_ACTIVE, VOICE_ACTIVE);
    EXPECT_EQ(mixer.voices[4].flags.load() & VOICE_ACTIVE, 0u);
}

TEST(Mixer, ReleasedMixerIsSilentAndTakesNoVoice)
{
    std::vector<uint8_t> out(400, 0x55);
    Mixer mixer(MIXER_STEREO, 22050, 32, out.data(), 400);
    mixer.Release();
    EXPECT_EQ(mixer.emptyPattern, nullptr);
    mixer.MixBlock();
    EXPECT_EQ(out, std::vector<uint8_t>(400, 128));
    const std::vector<int8_t> data(16, 1);
    const SampleRecord record = Effect(data);
    EXPECT_EQ(mixer.PlaySample(&record, 128, 64), -1);
}

} // namespace
} // namespace tarn
