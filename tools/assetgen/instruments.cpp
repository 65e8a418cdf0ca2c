// instruments.cpp -- additive and noise synthesis of the samples, envelopes and loops
#include "tools/assetgen/instruments.h"

#include "tools/assetgen/geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tarn::assetgen {

namespace {

// A sample played at C-4 runs at 8363 Hz; one octave up (relative note +12) at 16726 Hz. The
// pitched waves hold cycles of 64 samples at that rate, which is 261.3 Hz: middle C.
constexpr float kRate = 16726;
constexpr int kCycle = 64;

// Every sample is driven through a soft saturation that keeps full scale at full scale and lifts
// the quiet parts (about 13 dB at small levels): with the sample volumes below, the theme uses
// the headroom that left it peaking near -17 dBFS.
constexpr float kDrive = 4.5f;
constexpr float kVolumeLift = 2.4f;

int16_t Clip(float v)
{
    const float driven = std::tanh(kDrive * v) / std::tanh(kDrive);
    return static_cast<int16_t>(std::clamp(std::lround(driven * 32767), -32767l, 32767l));
}

// Deterministic white noise in -1..1.
float WhiteNoise(int i, uint32_t seed) { return Hash01(i, 0, seed) * 2 - 1; }

XmSampleSpec Sample(const char *name, std::vector<int16_t> data, uint8_t volume, uint8_t panning = 128)
{
    XmSampleSpec s;
    s.name = name;
    s.data = std::move(data);
    s.sixteenBit = true;
    s.volume = static_cast<uint8_t>(std::min(64.0f, std::round(volume * kVolumeLift)));
    s.panning = panning;
    s.relativeNote = 12;
    return s;
}

// `count` samples of wave(i, seconds).
std::vector<int16_t> Render(int count, const std::function<float(int, float)> &wave)
{
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = Clip(wave(i, i / kRate));
    return out;
}

// A band-limited periodic wave: `harmonic(k, cycle)` gives the amplitude of harmonic k in the
// given cycle, so the timbre can move across a loop of several cycles.
std::vector<int16_t> Additive(
    int cycles, int harmonics, float gain, const std::function<float(int, int)> &harmonic, float detune = 0)
{
    return Render(cycles * kCycle, [&](int i, float) {
        const int cycle = i / kCycle;
        const float phase = 2 * kPi * i / kCycle;
        float v = 0;
        for (int k = 1; k <= harmonics; ++k) {
            v += harmonic(k, cycle) * std::sin(k * phase);
            if (detune != 0)
                v += harmonic(k, cycle) * std::sin(k * phase * (1 + detune));
        }
        return v * gain;
    });
}

XmInstrumentSpec Instrument(const char *name, XmSampleSpec sample)
{
    XmInstrumentSpec instrument;
    instrument.name = name;
    instrument.samples.push_back(std::move(sample));
    return instrument; // the sample map is all zeros: every note plays sample 0
}

XmInstrumentSpec Kick()
{
    // a sine falling from 160 Hz to 48 Hz, with a click at the start
    float phase = 0;
    auto data = Render(static_cast<int>(kRate * 0.32f), [&](int i, float t) {
        phase += 2 * kPi * (48 + 112 * std::exp(-t * 28)) / kRate;
        const float click = i < 40 ? WhiteNoise(i, 1) * (1 - i / 40.0f) * 0.5f : 0;
        return (std::sin(phase) * std::exp(-t * 9) + click) * 0.95f;
    });
    return Instrument("kick", Sample("kick", std::move(data), 64));
}

XmInstrumentSpec Snare()
{
    float low = 0;
    auto data = Render(static_cast<int>(kRate * 0.24f), [&](int i, float t) {
        const float n = WhiteNoise(i, 2);
        low += (n - low) * 0.35f; // keep the noise bright: subtract its low part
        const float tone = std::sin(2 * kPi * 185 * t) * std::exp(-t * 30) * 0.55f;
        return tone + (n - low) * std::exp(-t * 14) * 0.9f;
    });
    return Instrument("snare", Sample("snare", std::move(data), 56));
}

XmInstrumentSpec Hat()
{
    // 8-bit: a short burst of high noise, panned a little right
    auto data = Render(static_cast<int>(kRate * 0.07f),
        [&](int i, float t) { return (WhiteNoise(i, 3) - WhiteNoise(i - 1, 3)) * 0.5f * std::exp(-t * 55); });
    XmSampleSpec sample = Sample("hat", {}, 34, 168);
    sample.sixteenBit = false;
    for (int16_t v : data)
        sample.data.push_back(static_cast<int16_t>(v >> 8));
    return Instrument("hat", std::move(sample));
}

XmInstrumentSpec Bass()
{
    // a saw with its upper harmonics softened, over a forward loop of 8 cycles
    XmSampleSpec sample
        = Sample("bass", Additive(8, 20, 0.42f, [](int k, int) { return 1.0f / (k + k * k * 0.08f); }), 50);
    sample.loopType = 1;
    sample.loopLength = static_cast<uint32_t>(sample.data.size());
    XmInstrumentSpec instrument = Instrument("bass", std::move(sample));
    instrument.volumeEnvelope = { { { 0, 64 }, { 6, 48 }, { 24, 38 }, { 40, 0 } }, 2, 0, 0, 1 | 2 };
    instrument.fadeout = 0x300;
    return instrument;
}

XmInstrumentSpec Lead()
{
    // a pulse whose width sweeps 0.2..0.5 and back across 32 cycles: a seamless forward loop
    auto width = [](int cycle) { return 0.35f + 0.15f * std::cos(2 * kPi * cycle / 32); };
    XmSampleSpec sample = Sample("lead",
        Additive(32, 24, 0.55f,
            [&](int k, int cycle) {
                return 2.0f / (k * kPi) * std::sin(k * kPi * width(cycle)) * (1.0f / (1 + k * 0.05f));
            }),
        44);
    sample.loopType = 1;
    sample.loopLength = static_cast<uint32_t>(sample.data.size());
    XmInstrumentSpec instrument = Instrument("lead", std::move(sample));
    instrument.volumeEnvelope = { { { 0, 0 }, { 2, 64 }, { 10, 50 }, { 30, 0 } }, 2, 0, 0, 1 | 2 };
    instrument.vibratoType = 0;
    instrument.vibratoSweep = 40;
    instrument.vibratoDepth = 3;
    instrument.vibratoRate = 12;
    instrument.fadeout = 0x200;
    return instrument;
}

XmInstrumentSpec Pad()
{
    // two slightly detuned soft waves, looped back and forth; the volume swells in a loop and
    // the sound drifts between the speakers
    XmSampleSpec sample = Sample("pad",
        Additive(
            64, 8, 0.22f, [](int k, int) { return 1.0f / (k * k); }, 1.0f / 64),
        30);
    sample.loopType = 2;
    sample.loopStart = static_cast<uint32_t>(sample.data.size() / 4);
    sample.loopLength = static_cast<uint32_t>(sample.data.size() - sample.loopStart);
    XmInstrumentSpec instrument = Instrument("pad", std::move(sample));
    instrument.volumeEnvelope = { { { 0, 0 }, { 24, 56 }, { 60, 40 }, { 96, 56 } }, 0, 1, 3, 1 | 4 };
    instrument.panningEnvelope = { { { 0, 32 }, { 64, 48 }, { 128, 16 } }, 0, 0, 2, 1 | 4 };
    instrument.fadeout = 0x80;
    return instrument;
}

XmInstrumentSpec Pluck()
{
    // a bright tone that dies away quickly: the arpeggios
    XmSampleSpec sample
        = Sample("pluck", Additive(4, 10, 0.5f, [](int k, int) { return k % 2 ? 1.0f / k : 0.4f / k; }), 34, 96);
    sample.loopType = 1;
    sample.loopLength = static_cast<uint32_t>(sample.data.size());
    XmInstrumentSpec instrument = Instrument("pluck", std::move(sample));
    instrument.volumeEnvelope = { { { 0, 64 }, { 4, 40 }, { 16, 12 }, { 40, 0 } }, 0, 0, 0, 1 };
    instrument.fadeout = 0x400;
    return instrument;
}

} // namespace

std::vector<XmInstrumentSpec> SynthesiseInstruments()
{
    return { Kick(), Snare(), Hat(), Bass(), Lead(), Pad(), Pluck() };
}

} // namespace tarn::assetgen
