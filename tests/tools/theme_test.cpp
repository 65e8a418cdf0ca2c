// theme_test.cpp -- the theme's shape: channels, the intro's length, the song's length, its sounds
#include "tools/assetgen/music.h"

#include <gtest/gtest.h>

#include <set>

namespace tarn::assetgen {
namespace {

const XmModuleSpec &Theme()
{
    static const XmModuleSpec theme = ComposeTheme();
    return theme;
}

// Seconds the orders from `first` to `last` (exclusive) play: each row lasts speed ticks of
// 2.5 / tempo seconds; Fxx changes them at the end of its row (a speed already for the row
// itself), and Dxx ends the pattern after its row.
double PlayingSeconds(const XmModuleSpec &module, size_t first, size_t last)
{
    double seconds = 0;
    int speed = module.speed, bpm = module.bpm;
    for (size_t order = first; order < last; ++order) {
        const XmPatternSpec &pattern = module.patterns[module.orders[order]];
        for (int row = 0; row < pattern.rows; ++row) {
            bool breaks = false;
            for (int channel = 0; channel < module.channels; ++channel) {
                const size_t at = static_cast<size_t>(row) * module.channels + channel;
                const XmCell cell = at < pattern.cells.size() ? pattern.cells[at] : XmCell {};
                if (cell.effect == 0xF && cell.param > 0)
                    (cell.param < 32 ? speed : bpm) = cell.param;
                breaks |= cell.effect == 0xD || cell.effect == 0xB;
            }
            seconds += speed * 2.5 / bpm;
            if (breaks)
                break;
        }
    }
    return seconds;
}

TEST(Theme, IntroLastsFiveToTenSecondsAndTheSongOneToTwoMinutes)
{
    const XmModuleSpec &theme = Theme();
    const double intro = PlayingSeconds(theme, 0, 1);
    EXPECT_GE(intro, 5.0);
    EXPECT_LE(intro, 10.0);
    const double song = PlayingSeconds(theme, 0, theme.orders.size());
    EXPECT_GE(song, 60.0);
    EXPECT_LE(song, 120.0);
    EXPECT_GE(theme.restart, 1) << "the intro plays once";
    EXPECT_LT(theme.restart, theme.orders.size());
}

TEST(Theme, FitsTheLoadersLimits)
{
    const XmModuleSpec &theme = Theme();
    EXPECT_GE(theme.channels, 6);
    EXPECT_LE(theme.channels, 8);
    EXPECT_NE(theme.bpm, 0);
    EXPECT_TRUE(theme.linear);
    for (uint8_t order : theme.orders)
        EXPECT_LT(order, theme.patterns.size());
    for (const XmPatternSpec &pattern : theme.patterns)
        EXPECT_LE(pattern.rows, 256);
    for (const XmInstrumentSpec &instrument : theme.instruments) {
        EXPECT_LE(instrument.volumeEnvelope.points.size(), 12u) << instrument.name;
        EXPECT_LE(instrument.panningEnvelope.points.size(), 12u) << instrument.name;
        for (const XmSampleSpec &sample : instrument.samples) {
            EXPECT_LE(sample.loopStart + sample.loopLength, sample.data.size()) << sample.name;
            if (sample.loopType != 0) { // shorter loops are switched off by the loader
                EXPECT_GE(sample.loopLength * (sample.sixteenBit ? 2 : 1), 12u) << sample.name;
            }
        }
    }
    EXPECT_LE(WriteXm(theme).size(), 1u << 20);
}

TEST(Theme, UsesEnvelopesLoopsAndTheEffectsOfARealModule)
{
    const XmModuleSpec &theme = Theme();
    bool sustain = false, envelopeLoop = false, panning = false, forward = false, pingPong = false;
    for (const XmInstrumentSpec &instrument : theme.instruments) {
        sustain |= (instrument.volumeEnvelope.type & 3) == 3;
        envelopeLoop |= (instrument.volumeEnvelope.type & 5) == 5;
        panning |= (instrument.panningEnvelope.type & 1) != 0;
        for (const XmSampleSpec &sample : instrument.samples) {
            forward |= sample.loopType == 1;
            pingPong |= sample.loopType == 2;
        }
    }
    EXPECT_TRUE(sustain && envelopeLoop && panning && forward && pingPong);

    std::set<uint8_t> effects;
    for (const XmPatternSpec &pattern : theme.patterns)
        for (const XmCell &cell : pattern.cells)
            if (cell.effect != 0 || cell.param != 0)
                effects.insert(cell.effect);
    // arpeggio, portamento down, tone portamento, vibrato, volume slide, pattern break, tempo
    for (uint8_t effect : { 0x0, 0x2, 0x3, 0x4, 0xA, 0xD, 0xF })
        EXPECT_TRUE(effects.count(effect)) << "effect " << int { effect };
}

} // namespace
} // namespace tarn::assetgen
