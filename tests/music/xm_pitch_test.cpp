// xm_pitch_test.cpp -- a looped sample sounds at the pitch its loop gives: one-channel modules
// holding one sine period looped over L samples, rendered, and their period measured
#include "xm_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace tarn {
namespace {

constexpr double kOutputRate = 44100;
constexpr int kSkipFrames = 4410; // the note's first 0.1 s, before the loop settles in
constexpr int kFrames = 4 * 44100; // then 4 s measured

struct PitchCase {
    uint32_t loopSamples;
    uint8_t loopType; // 1 forward, 2 ping-pong
    bool sixteenBit;
    uint32_t before; // samples ahead of the loop (and a few after it when any)
};

std::string CaseName(const PitchCase &c)
{
    char name[64];
    std::snprintf(name, sizeof name, "L%u %s %s%s", c.loopSamples, c.loopType == 1 ? "forward" : "pingpong",
        c.sixteenBit ? "16bit" : "8bit", c.before ? " after data" : "");
    return name;
}

void PrintTo(const PitchCase &c, std::ostream *os) { *os << CaseName(c); }

// One channel, C-4 on row 0 of a pattern long enough for the whole measurement, one instrument
// whose sample is one sine period over the loop, with unrelated data around it when asked.
XmModuleSpec SineModule(const PitchCase &c)
{
    XmModuleSpec song;
    song.channels = 1;
    song.orders = { 0 };
    song.patterns.resize(1);
    song.patterns[0].rows = 64; // 7.7 s at speed 6, 125 BPM
    song.Cell(0, 0, 0) = XmCell { XmNote(4, 0), 1, 0, 0, 0 };
    XmInstrumentSpec instrument;
    XmSampleSpec sample;
    const double amplitude = c.sixteenBit ? 24000 : 100;
    const uint32_t after = c.before ? 11 : 0;
    for (uint32_t i = 0; i < c.before; ++i)
        sample.data.push_back(static_cast<int16_t>(i % 2 ? amplitude : -amplitude));
    for (uint32_t i = 0; i < c.loopSamples; ++i)
        sample.data.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * i / c.loopSamples))));
    for (uint32_t i = 0; i < after; ++i)
        sample.data.push_back(static_cast<int16_t>(amplitude));
    sample.sixteenBit = c.sixteenBit;
    sample.loopType = c.loopType;
    sample.loopStart = c.before;
    sample.loopLength = c.loopSamples;
    instrument.samples.push_back(sample);
    song.instruments.push_back(instrument);
    return song;
}

// Correlation of the signal with itself `lag` frames later, over `count` frames.
double Correlation(const std::vector<double> &x, int lag, int count)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += x[i] * x[i + lag];
    return sum;
}

// The lag near `guess` (within `reach` frames) where the correlation peaks, to a fraction of a
// frame by a parabola through the best lag and its neighbours.
double PeakLag(const std::vector<double> &x, double guess, int reach, int count)
{
    int best = static_cast<int>(std::lround(guess));
    double bestValue = -1e300;
    for (int lag = std::max(1, best - reach); lag <= best + reach; ++lag) {
        const double value = Correlation(x, lag, count);
        if (value > bestValue) {
            bestValue = value;
            best = lag;
        }
    }
    const double below = Correlation(x, best - 1, count);
    const double above = Correlation(x, best + 1, count);
    const double curve = below - 2 * bestValue + above;
    return curve < 0 ? best + 0.5 * (below - above) / curve : best;
}

// The repetition period in output frames: first the best lag within 35 % of the expected one
// (a loop one or four samples short lies well inside), then the same peak found again at twice,
// four times, ... the lag, where a frame's uncertainty weighs ever less.
double MeasuredPeriod(const std::vector<double> &x, double expected)
{
    const int coarse = 8192;
    double period = PeakLag(x, expected, static_cast<int>(0.35 * expected), coarse);
    const int half = static_cast<int>(x.size() / 2);
    for (double times = 2; times * period < half; times *= 2)
        period = PeakLag(x, times * period, 3, half) / times;
    return period;
}

class XmPitch : public XmFixture, public ::testing::WithParamInterface<PitchCase> { };

// A loop of L samples repeats every L samples forward and every 2L ping-pong, so the note sounds
// at its sample rate over L (or 2L). The sample rate is the one the mixer steps at: its step
// keeps 12 bits of fraction, which sets C-4 1.7 cents below 8363 Hz whatever the loop.
TEST_P(XmPitch, LoopedSineSoundsAtItsLoopPeriod)
{
    const PitchCase c = GetParam();
    ASSERT_TRUE(Start(SineModule(c)));
    std::vector<double> left;
    while (left.size() < size_t(kSkipFrames + kFrames)) {
        mixer.MixBlock();
        const int16_t *frames = reinterpret_cast<const int16_t *>(out.data());
        for (uint32_t i = 0; i < mixer.BlockFrames(); ++i)
            left.push_back(frames[2 * i]);
    }
    left.erase(left.begin(), left.begin() + kSkipFrames);

    const XmChannel &channel = Channel(0);
    const double step = channel.stepInt + channel.stepFrac / 65536.0;
    const double repeat = c.loopSamples * (c.loopType == 2 ? 2.0 : 1.0);
    const double expected = repeat / step; // output frames
    const double cents = 1200 * std::log2(expected / MeasuredPeriod(left, expected));
    EXPECT_LT(std::abs(cents), 1.0) << "sounds " << cents << " cents off " << step * kOutputRate / repeat << " Hz";
}

std::vector<PitchCase> AllCases()
{
    std::vector<PitchCase> cases;
    for (uint32_t loop : { 16u, 24u, 32u, 64u, 151u })
        for (uint8_t type : { uint8_t(1), uint8_t(2) })
            for (bool wide : { false, true })
                for (uint32_t before : { 0u, 37u })
                    cases.push_back({ loop, type, wide, before });
    return cases;
}

std::string TestName(const ::testing::TestParamInfo<PitchCase> &info)
{
    std::string name = CaseName(info.param);
    for (char &ch : name)
        if (ch == ' ' || ch == '-')
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Loops, XmPitch, ::testing::ValuesIn(AllCases()), TestName);

} // namespace
} // namespace tarn
