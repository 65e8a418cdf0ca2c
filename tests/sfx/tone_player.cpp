// tone_player.cpp -- the stand-in music player of the sound calls' tests
#include "tests/sfx/tone_player.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tarn {
namespace {

// Incremented before the magic check, so it counts refused loads as well as accepted ones.
std::atomic<int> loads { 0 };

// The first half of the wave holds 60 and the second -60 stored as a byte, giving one period of a
// square wave.
constexpr uint32_t kWaveBytes = 64;

bool LoadTone(ByteSource &source, XmModule &module, std::string &reason)
{
    ++loads;
    uint8_t magic[4] = {};
    if (source.Read(magic, 4) != 4 || std::memcmp(magic, "TONE", 4) != 0) {
        reason = "not a tone file";
        return false;
    }
    auto sample = std::make_unique<XmSample>();
    sample->length = kWaveBytes;
    sample->loopStart = 0;
    sample->loopLast = kWaveBytes - 1;
    sample->type = LOOP_FORWARD;
    // make_unique of an array value-initialises it, so the extra byte is zero.
    sample->data = std::make_unique<uint8_t[]>(kWaveBytes + 1); // one zero sample after the data
    for (uint32_t i = 0; i < kWaveBytes; ++i)
        sample->data[i] = static_cast<uint8_t>(i < kWaveBytes / 2 ? 60 : -60);
    auto instrument = std::make_unique<XmInstrument>();
    instrument->sampleCount = 1;

    module.modeFlags = XM_LINEAR;
    module.channelCount = 1;
    module.songLength = 1000;
    module.orders = std::make_unique<uint32_t[]>(module.songLength);
    module.channels = std::make_unique<XmChannel[]>(1);
    XmChannel &channel = module.channels[0];
    // The raw pointers are taken before the unique_ptrs move into the instrument and module;
    // moving keeps each object at the same address, so the channel's pointers stay valid.
    channel.sample = sample.get();
    channel.instrument = instrument.get();
    instrument->samples[0] = std::move(sample);
    module.instruments[0] = std::move(instrument);
    module.instrumentCount = 1;
    return true;
}

void ToneTick(XmModule &module)
{
    // Rows run 0 to 3; the position wraps at songLength, and every order entry is zero, so the
    // pattern is always 0.
    if (++module.row == kToneRowsPerPattern) {
        module.row = 0;
        module.position = (module.position + 1) % module.songLength;
    }
    XmChannel &channel = module.channels[0];
    // Rows 0 to 3 give volumes 16, 32, 48 and 64, so each tick changes the output's level.
    channel.volume = static_cast<uint8_t>(16 + 16 * (module.row % 4));
}

// The module in the mixer with the tone's tick in place of the XM player's; its channels are
// mixed by the module's own law.
struct ToneClient : MixerClient {
    XmModule *module = nullptr;

    uint32_t Tick() override
    {
        ToneTick(*module);
        // The returned count is how many samples the mixer renders before the next tick.
        return module->tickSamples;
    }
    uint32_t BeginSegment(bool stereo) override { return module->BeginSegment(stereo); }
    bool DescribeChannel(uint32_t index, ChannelMix &mix) override { return module->DescribeChannel(index, mix); }
    void ChannelMixed(uint32_t index, const ChannelMix &mix) override { module->ChannelMixed(index, mix); }
};

// One per attached module, never reused: each test attaches at most a few modules.
ToneClient toneClients[16];

int32_t AttachTone(Mixer &mixer, XmModule &module)
{
    if (module.playing)
        return -1;
    module.playing = 1;
    module.position = 0;
    module.row = 0;
    // At 125 BPM a tick lasts 2.5 / 125 seconds: at 44100 Hz, 44100 * 5 / 125 = 1764, halved to
    // 882 samples, and doubled back to 1764 for interleaved stereo.
    module.tickSamples = ((mixer.OutputRate() * 5) / 125) >> 1;
    if (mixer.FormatFlags() & MIXER_STEREO)
        module.tickSamples *= 2;
    XmChannel &channel = module.channels[0];
    channel.flags = VOICE_ACTIVE;
    channel.period = 4608; // 8363 Hz
    channel.volume = 64;
    channel.envVolume = 64;
    channel.envPan = 32;
    channel.pan = 96;
    channel.fadeVolume = 65536;
    channel.loopEnd = kWaveBytes; // exclusive: the whole wave loops
    int32_t slot = -1;
    // The first slot without a client is chosen, so a single attached module lands in slot 0.
    for (int32_t i = 0; i < kPlayerSlots && slot < 0; ++i)
        if (!mixer.Client(i))
            slot = i;
    ToneClient *client = std::find_if(
        std::begin(toneClients), std::end(toneClients), [](const ToneClient &c) { return c.module == nullptr; });
    if (slot < 0 || client == std::end(toneClients))
        return -1;
    client->module = &module;
    mixer.Attach(*client);
    module.mixerSlot = slot;
    return slot;
}

void GetTonePosition(const XmModule &module, int32_t &position, int32_t &pattern, int32_t &row)
{
    // While the module is not attached the outputs are left as the caller set them.
    if (module.mixerSlot < 0)
        return;
    position = static_cast<int32_t>(module.position);
    pattern = static_cast<int32_t>(module.orders[module.position]);
    row = static_cast<int32_t>(module.row);
}

void SetToneVolume(XmModule &module, int32_t volume)
{
    // Clamped to 0..64, so 1000 is stored as 64 and -5 as 0; the call does nothing until the
    // module is attached.
    if (module.mixerSlot >= 0)
        module.globalVolume.store(static_cast<uint32_t>(std::clamp(volume, 0, 64)));
}

// The four functions in the order MusicPlayer takes them: load, attach, position, volume.
const MusicPlayer kTonePlayer { LoadTone, AttachTone, GetTonePosition, SetToneVolume };

} // namespace

const MusicPlayer &TonePlayer() { return kTonePlayer; }

int ToneLoads() { return loads.load(); }

} // namespace tarn
