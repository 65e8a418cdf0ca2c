// xm_mixing.cpp -- the XM mixing law and tables, the tempo in output samples, and the module as
// the client of a mixer slot
#include "engine/music/xm_mixing.h"

#include "engine/music/xm_player.h"
#include "engine/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarn {
namespace {

constexpr uint32_t kAmigaClock = 14317456; // Hz × Amiga period

constexpr std::array<uint8_t, kEmptyPatternBytes> kEmptyPattern {};

// The reset of a module's playback state to the song's start.
void ResetPlayback(XmModule &module)
{
    // Clears glissando and any pending loop but keeps the other mode bits, such as XM_LINEAR set
    // by the loader.
    module.modeFlags &= static_cast<uint8_t>(~(XM_GLISSANDO | XM_LOOP_PENDING));
    // -1 means no position jump or pattern break is pending.
    module.jumpPosition = -1;
    module.breakRow = -1;
    module.playing = 1;
    module.speed = module.defaultSpeed;
    module.pendingTempo = 255;
    module.globalSlideActive = 0;
    module.vibratoControl = 0;
    module.tremoloControl = 0;
    module.position = 0;
    module.row = 0;
    module.bpm = module.defaultBpm;
    // Reads orders[0], which is valid because the loader refuses a song length of 0.
    TakePattern(module, 0);
    // Computed after bpm is reset so that the first tick uses the song's default tempo.
    module.tickSamples = PlayerTickSamples(module.outputRate, module.bpm, module.outputFormat);
    std::fill_n(module.channels.get(), module.channelCount, XmChannel {});
    module.tickCounter = 0;
}

} // namespace

// Patterns stored without data point here, so XmFree must never release this pointer.
const uint8_t *XmEmptyPattern() { return kEmptyPattern.data(); }

const std::array<uint32_t, kFreqTableEntries> &XmFrequencyTable()
{
    // Built once on first use; each step lowers the value by a factor of 2^(-1/768), so an index
    // 768 higher gives half the value.
    static const std::array<uint32_t, kFreqTableEntries> table = [] {
        std::array<uint32_t, kFreqTableEntries> t {};
        for (uint32_t i = 0; i < kFreqTableEntries; ++i) {
            t[i] = static_cast<uint32_t>(535232.0 * std::pow(2.0, -double(i) / 768.0));
        }
        return t;
    }();
    return table;
}

const std::array<int16_t, kWaveTableEntries> &XmWaveTable()
{
    static const std::array<int16_t, kWaveTableEntries> table = [] {
        std::array<int16_t, kWaveTableEntries> t {};
        for (uint32_t k = 0; k < kWaveTableEntries; ++k) {
            // 4·asin(1) is 2π, so the 256 entries hold one full sine period scaled to ±256.
            t[k] = static_cast<int16_t>(256.0 * std::sin(4.0 * k * std::asin(1.0) / 256.0));
        }
        return t;
    }();
    return table;
}

// Output samples per player tick: ((rate × 5) / bpm) >> 1 frames, doubled for stereo since the
// mixer counts both samples of a frame. At least one frame, so that every block advances.
uint32_t PlayerTickSamples(uint32_t outputRate, uint32_t bpm, uint32_t formatFlags)
{
    // At 44100 Hz and 125 bpm: 220500 / 125 = 1764, shifted right to 882 frames, or 1764 samples
    // in stereo.
    const uint32_t frames = std::max(((outputRate * 5) / std::max(bpm, 1u)) >> 1, 1u);
    return (formatFlags & MIXER_STEREO) ? frames * 2 : frames;
}

// 64-bit so that no period overflows before it is clamped.
uint32_t ChannelFrequency(const XmChannel &channel, uint8_t modeFlags)
{
    const bool linear = modeFlags & XM_LINEAR;
    int64_t period = channel.period;
    if ((modeFlags & XM_GLISSANDO) && (channel.flags & CHANNEL_PORTA)) {
        // Adding 32 and clearing the low six bits rounds to a multiple of 64; for example, 100
        // becomes 128.
        period = (period + 32) & ~int64_t(63); // nearest whole semitone
    }
    period += channel.autoVibratoOffset + channel.vibratoOffset;
    period = linear ? std::clamp<int64_t>(period, 64, 7743) : std::clamp<int64_t>(period, 28, 29024);
    const uint32_t p = static_cast<uint32_t>(period);
    // With linear periods, the table entry is halved once for every full table length that the
    // period spans.
    return linear ? XmFrequencyTable()[p % kFreqTableEntries] >> (p / kFreqTableEntries) : kAmigaClock / p;
}

uint32_t ChannelPan(const XmChannel &channel, bool stereo)
{
    int32_t finalPan = 128;
    if (!(channel.flags & VOICE_SURROUND) && stereo) {
        // room is the distance to the nearer edge, so the envelope can swing the pan only as far
        // as that edge; pan 64 with envPan 48 gives 64 + (64·16 >> 5) = 96.
        const int32_t room = 128 - std::abs(channel.pan - 128);
        finalPan = channel.pan + ((room * (channel.envPan - 32)) >> 5);
    }
    // A negative result wraps to a value above 65000, which the next test maps to the left edge.
    const uint32_t pan = static_cast<uint16_t>(finalPan);
    if (pan > 1024) {
        return 0; // a negative result
    }
    return std::min(pan, 256u);
}

// In 32-bit arithmetic as it wraps.
uint32_t ChannelLevel(const XmChannel &channel, uint32_t globalVolume)
{
    int32_t volume = std::clamp(channel.volume + channel.tremoloOffset, 0, 64);
    if (channel.flags & CHANNEL_MUTED) {
        volume = 0;
    }
    // Fade, channel volume, envelope and global volume are applied in turn, each scaled down by
    // 64.
    int32_t a = static_cast<int32_t>(channel.fadeVolume * static_cast<uint32_t>(volume)) >> 6;
    a = static_cast<int32_t>(static_cast<uint32_t>(a) * channel.envVolume) >> 6;
    return (static_cast<uint32_t>(a) * globalVolume) >> 6;
}

void TakePattern(XmModule &module, uint32_t position)
{
    const uint32_t pattern = module.orders[position];
    // An order naming a pattern beyond patternCount plays the shared empty block instead.
    if (pattern < module.patternCount) {
        module.rowData = module.patterns[pattern].data;
        module.patternRows = module.patterns[pattern].rowCount;
    } else {
        module.rowData = XmEmptyPattern();
        module.patternRows = kEmptyPatternBytes;
    }
}

int32_t AttachPlayer(Mixer &mixer, XmModule &module)
{
    // A module that failed to load has null pointers, as XmFree leaves them, so it is refused
    // here. The channels check also protects the fill in ResetPlayback.
    if (module.playing || !module.orders || !module.patterns || !module.channels) {
        return -1;
    }
    // The rate and format must be set before ResetPlayback, because that function uses them to
    // compute tickSamples.
    module.outputRate = mixer.OutputRate();
    module.outputFormat = mixer.FormatFlags();
    ResetPlayback(module);
    module.mixerSlot = mixer.Attach(module);
    return module.mixerSlot;
}

void DetachPlayer(Mixer &mixer, XmModule &module)
{
    // The slot is detached only if it still holds this module, since the mixer may have given the
    // slot to another client.
    if (module.mixerSlot >= 0 && mixer.Client(module.mixerSlot) == &module) {
        mixer.Detach(module.mixerSlot);
    }
    module.mixerSlot = -1;
    module.playing = 0;
}

bool GetPlayerPosition(const XmModule &module, uint32_t &position, uint32_t &pattern, uint32_t &row)
{
    if (module.mixerSlot < 0) {
        return false;
    }
    position = module.position;
    pattern = module.orders[module.position];
    row = module.row;
    return true;
}

void SetPlayerVolume(XmModule &module, int32_t volume)
{
    if (module.mixerSlot >= 0) {
        // The mixer reads this value at the start of each segment, so a change is heard from the
        // next segment onward.
        module.globalVolume.store(static_cast<uint32_t>(std::clamp(volume, 0, 64)), std::memory_order_relaxed);
    }
}

uint32_t XmModule::Tick()
{
    PlayerTick(*this);
    return tickSamples;
}

uint32_t XmModule::BeginSegment(bool stereo)
{
    segmentStereo = stereo;
    // One snapshot per segment keeps every channel in the segment at the same global volume.
    segmentVolume = globalVolume.load(std::memory_order_relaxed);
    return channels ? channelCount : 0;
}

bool XmModule::DescribeChannel(uint32_t index, ChannelMix &mix)
{
    XmChannel &channel = channels[index];
    // Channels that are inactive, held or without an instrument are skipped by the mixer.
    if (!(channel.flags & VOICE_ACTIVE) || (channel.flags & VOICE_HELD) || !channel.instrument) {
        return false;
    }
    mix.rate = ChannelFrequency(channel, modeFlags);
    mix.pan = ChannelPan(channel, segmentStereo);
    // The computed pan is stored back on the channel.
    channel.finalPan = static_cast<uint16_t>(mix.pan);
    mix.level = ChannelLevel(channel, segmentVolume);
    mix.flags = channel.flags;
    mix.posInt = channel.posInt;
    mix.posFrac = channel.posFrac;
    mix.loopStart = channel.loopStart;
    mix.loopEnd = channel.loopEnd;
    if (const XmSample *sample = channel.sample) {
        mix.hasSample = true;
        mix.data = sample->data.get();
        mix.format = sample->type;
        mix.length = sample->length;
    }
    return true;
}

void XmModule::ChannelMixed(uint32_t index, const ChannelMix &mix)
{
    // Copies back the position, step and flags that the mixer advanced, so the next segment
    // resumes where this one stopped.
    XmChannel &channel = channels[index];
    channel.stepInt = mix.stepInt;
    channel.stepFrac = mix.stepFrac;
    channel.posInt = mix.posInt;
    channel.posFrac = mix.posFrac;
    channel.flags = mix.flags;
}

} // namespace tarn
