// xm_mixing_test.cpp -- the XM mixing law as the mixer mixes it: tables, tick-exact segments of
// a module in a mixer slot, and its channels' pan, step, volume, skips and loops
#include "engine/music/xm_mixing.h"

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

    uint32_t Tick() override
    {
        tickPositions.push_back(channels[0].posInt);
        if (tickSamplesAfterTick != 0) {
            tickSamples = tickSamplesAfterTick;
        }
        return tickSamples;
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
        mixer.Attach(player);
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

TEST(XmMixing, TablesHoldTruncatedSineAndFrequencies)
{
    const std::pair<int, int16_t> sine[]
        = { { 0, 0 }, { 1, 6 }, { 32, 181 }, { 64, 256 }, { 128, 0 }, { 192, -256 }, { 255, -6 } };
    for (auto [k, value] : sine) {
        EXPECT_EQ(XmWaveTable()[k], value) << "k " << k;
    }
    EXPECT_EQ(XmFrequencyTable()[0], 535232u);
    EXPECT_EQ(XmFrequencyTable()[64], 505191u);
    EXPECT_EQ(XmFrequencyTable()[767], 267857u);
}

TEST(XmMixing, EmptyPatternIsSixtyFourEmptyRows)
{
    for (uint32_t i = 0; i < kEmptyPatternBytes; ++i) {
        EXPECT_EQ(XmEmptyPattern()[i], 0);
    }
}

// 5512 samples with ticks of 1764 and none done: segments of 1764, 1764, 1764 and 220, a tick
// after each of the first three, 220 carried into the next block. The rate makes the channel's
// step exactly one sample per frame (Amiga period 28 → 511337 Hz), so its position counts frames.
TEST(XmMixing, BlockIsSplitExactlyAtTheTicks)
{
    std::vector<uint8_t> out(11024);
    Mixer mixer(k16BitStereo, 511337, 32, out.data(), 11024);
    MusicFixture music(mixer, 1, Ramp8(8000));
    music.Channel().flags = VOICE_ACTIVE;
    music.Channel().period = 28;
    music.Channel().volume = 64;
    music.player.globalVolume = 64;
    music.player.tickSamples = 1764;
    mixer.SetSamplesToTick(0, 1764); // none of the tick done

    mixer.MixBlock();
    EXPECT_EQ(music.player.tickPositions, (std::vector<uint32_t> { 882, 1764, 2646 }));
    EXPECT_EQ(music.player.tickSamples - mixer.SamplesToTick(0), 220u); // done of the tick
    EXPECT_EQ(music.Channel().posInt, 2756u);
    // The segments lie back to back: the block is the ramp without a seam, 32 per side.
    for (uint32_t frame = 0; frame < 2756; ++frame) {
        const int32_t expected = (int(frame % 101) - 50) * 1024 * 32;
        ASSERT_EQ(mixer.MixBuffer()[2 * frame], expected) << "frame " << frame;
        ASSERT_EQ(mixer.MixBuffer()[2 * frame + 1], expected) << "frame " << frame;
    }

    mixer.MixBlock();
    EXPECT_EQ(music.player.tickPositions[3], 2756u + (1764 - 220) / 2);
}

TEST(XmMixing, FreshlyAttachedPlayerTicksBeforeItsFirstSample)
{
    // 100 frames per block, 50 per tick, one sample per frame.
    std::vector<uint8_t> out(400);
    Mixer mixer(k16BitStereo, 511337, 32, out.data(), 400);
    MusicFixture music(mixer, 1, Ramp8(300));
    music.Channel().flags = VOICE_ACTIVE;
    music.Channel().period = 28;
    music.player.tickSamples = 100;
    EXPECT_EQ(mixer.SamplesToTick(0), 0u); // the tick is due
    mixer.MixBlock();
    // The last tick falls on the block's end and runs at the end of this block.
    EXPECT_EQ(music.player.tickPositions, (std::vector<uint32_t> { 0, 50, 100 }));
    EXPECT_EQ(music.player.tickSamples - mixer.SamplesToTick(0), 0u); // none of the next tick done
}

TEST(XmMixing, TickOfNoLengthDoesNotHangTheBlock)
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

TEST(XmMixing, ChannelPanningGivesSideFactors)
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
        mixer.MixChannels(music.player, dest.data(), 200);
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " envPan " << int(c.envPan));
        EXPECT_EQ(channel.finalPan, c.finalPan);
        EXPECT_EQ(mixer.LastParams().volLeft, c.volLeft);
        EXPECT_EQ(mixer.LastParams().volRight, c.volRight);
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

TEST(XmMixing, ChannelStepFromPeriodInEitherTable)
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
        mixer.MixChannels(music.player, dest.data(), 200);
        EXPECT_EQ(channel.stepInt, c.stepInt) << "period " << c.period;
        EXPECT_EQ(channel.stepFrac, c.stepFrac) << "period " << c.period;
    }
}

TEST(XmMixing, ChannelVolumeChainAndItsLimit)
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
              mixer.LastParams().volLeft = mixer.LastParams().volRight = 999;
              std::vector<int32_t> dest(200, 0);
              mixer.MixChannels(music.player, dest.data(), 200);
              return std::pair { mixer.LastParams().volLeft, mixer.LastParams().volRight };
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
    EXPECT_EQ(mixer.LastParams().volLeft, 999u);
    EXPECT_EQ(channel.posInt, 0u);
    EXPECT_EQ(channel.flags, VOICE_ACTIVE);
    EXPECT_NE(channel.stepFrac, 0u);
}

TEST(XmMixing, ChannelsThatMayNotSoundAreSkipped)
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
    mixer.MixChannels(music.player, dest.data(), 200);
    EXPECT_EQ(dest, std::vector<int32_t>(200, 0));
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(music.Channel(c).stepFrac, 0u) << c;
        EXPECT_EQ(music.Channel(c).posInt, 0u) << c;
    }
}

TEST(XmMixing, ChannelLoopsInBytesBecomeSamples)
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
    mixer.MixChannels(music.player, dest.data(), 10); // five frames: 15 16 17 18 19, then 20 turns to 19
    EXPECT_EQ(mixer.LastParams().loopStart, 10u);
    EXPECT_EQ(mixer.LastParams().loopEnd, 20u);
    EXPECT_EQ(mixer.LastParams().loopLength, 10u);
    EXPECT_EQ(mixer.LastParams().length, 30u);
    EXPECT_EQ(channel.posInt, 19u);
    EXPECT_EQ(channel.flags, VOICE_ACTIVE | VOICE_BACKWARD);
}

// A loop reaching past the sample is cut where the data ends; a loop with no length plays once.
TEST(XmMixing, ChannelLoopsStayInsideTheData)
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
        mixer.MixChannels(music.player, dest.data(), 1000);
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

} // namespace
} // namespace tarn
