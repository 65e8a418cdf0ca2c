// xm_effects_test.cpp -- the volume column and the effect commands, each in a tiny module played
// tick by tick and checked through the channel and the module
#include "tests/music/xm_fixture.h"

namespace tarn {
namespace {

using XmEffects = XmFixture;

// The tests read C4's linear period as 7680 - 64 × 48 = 4608 and count a semitone as 64 period
// units, with a higher note having a lower period.
constexpr uint8_t C4 = XmNote(4, 0);
constexpr uint8_t E4 = XmNote(4, 4);

class XmEffectsVolume : public XmFixture {
protected:
    // Runs one player tick per entry and records channel 0's volume after it. At the fixture's
    // speed 6, a call for six ticks covers one whole row, starting with its row tick.
    std::vector<int> VolumesFor(int ticks)
    {
        std::vector<int> volumes;
        for (int i = 0; i < ticks; ++i) {
            Ticks(1);
            volumes.push_back(Channel(0).volume);
        }
        return volumes;
    }
};

TEST_F(XmEffectsVolume, VolumeSlideKeepsItsAmountAcrossRows)
{
    XmModuleSpec song = OneInstrument();
    // The volume column byte 0x30 sets volume 0x30 - 0x10 = 32, the same mapping
    // VolumeColumnRowActions checks for 0x10 and 0x50.
    song.Cell(0, 0, 0) = { C4, 1, 0x30, 0x0A, 0x01 }; // volume 32, A01: down 1 a tick
    song.Cell(0, 1, 0) = { 0, 0, 0, 0x0A, 0x11 }; // both nibbles: keeps -1
    song.Cell(0, 2, 0) = { 0, 0, 0, 0x0A, 0x00 }; // continues -1
    song.Cell(0, 3, 0) = { 0, 0, 0, 0x0A, 0x20 }; // up 2
    ASSERT_TRUE(Start(song));
    EXPECT_EQ(VolumesFor(6), (std::vector<int> { 32, 31, 30, 29, 28, 27 })); // not on the row's first tick
    EXPECT_EQ(VolumesFor(6), (std::vector<int> { 27, 26, 25, 24, 23, 22 }));
    EXPECT_EQ(VolumesFor(6), (std::vector<int> { 22, 21, 20, 19, 18, 17 }));
    // Row 3's A20 holds 17 on its row tick, then adds 2 on each of the five ticks after it: 19 up
    // to 27.
    EXPECT_EQ(VolumesFor(6), (std::vector<int> { 17, 19, 21, 23, 25, 27 }));
}

TEST_F(XmEffectsVolume, SlidesStopAtZeroAndSixtyFour)
{
    XmModuleSpec song = OneInstrument();
    // Down 15 from 3 would reach -12, so the slide stops at 0 on the first tick it runs.
    song.Cell(0, 0, 0) = { C4, 1, 0x13, 0x0A, 0x0F }; // volume 3, down 15
    song.Cell(0, 1, 0) = { 0, 0, 0x4E, 0x0A, 0xF0 }; // volume 62, up 15
    ASSERT_TRUE(Start(song));
    EXPECT_EQ(VolumesFor(2), (std::vector<int> { 3, 0 }));
    // VolumesFor(2) played row 0's first two ticks; four more finish it, so the next call starts
    // on row 1's row tick.
    Ticks(4);
    // 62 up 15 would be 77, so the slide stops at 64.
    EXPECT_EQ(VolumesFor(2), (std::vector<int> { 62, 64 }));
}

TEST_F(XmEffectsVolume, ToneportamentoAndVibratoShareTheVolumeSlide)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { C4, 1, 0x30, 0x0A, 0x02 }; // amount -2
    song.Cell(0, 1, 0) = { 0, 0, 0, 0x06, 0x00 }; // 6 with 0: keeps -2
    song.Cell(0, 2, 0) = { XmNote(4, 1), 0, 0, 0x05, 0x00 }; // 5 with 0: keeps -2
    ASSERT_TRUE(Start(song));
    // Row 0 runs A02 from 32 (32, 30, 28, 26, 24, 22), which leaves 22 for row 1's row tick.
    Ticks(6);
    EXPECT_EQ(VolumesFor(6), (std::vector<int> { 22, 20, 18, 16, 14, 12 }));
    // A semitone is 64 period units: with portaSpeed 8 (32 a tick) the target is reached on
    // tick 2, and the volume slides no further after that tick.
    Channel(0).portaSpeed = 8;
    EXPECT_EQ(VolumesFor(6), (std::vector<int> { 12, 10, 8, 8, 8, 8 }));
    EXPECT_EQ(Channel(0).period, Channel(0).portaTarget);
}

TEST_F(XmEffectsVolume, VolumeColumnSlideHasItsOwnAmount)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { C4, 1, 0x50, 0x0A, 0x01 }; // volume 64, A01
    song.Cell(0, 1, 0) = { 0, 0, 0x65, 0, 0 }; // down 5 a tick
    ASSERT_TRUE(Start(song));
    // Row 0's A01 takes 64 down to 59 over the five ticks after its row tick. Row 1 then has only
    // the volume column's own slide.
    Ticks(6);
    EXPECT_EQ(VolumesFor(6), (std::vector<int> { 59, 54, 49, 44, 39, 34 }));
    EXPECT_EQ(Channel(0).volumeColumnSlide, -5);
    // The effect column's remembered amount stays -1 alongside the column slide's -5: the two are
    // kept apart.
    EXPECT_EQ(Channel(0).volumeSlide, -1);
    EXPECT_EQ(Channel(0).volumeCommand, 0x75);
}

// Each case plays one row tick with a single volume byte, over the sample's volume 48 and panning
// 100.
TEST_F(XmEffects, VolumeColumnRowActions)
{
    struct Case {
        uint8_t v;
        int volume, pan, command;
    };
    // 0x83 and 0x93 move 48 down and up by 3. 0xC3 sets pan 3 × 17 = 51 and 0xCF sets 15 × 17 =
    // 255. 0x55 and 0xA3 change neither volume nor pan and are kept as volumeCommand, while the
    // bytes that set volume or pan leave it 0.
    const Case cases[] = {
        { 0x10, 0, 100, 0 },
        { 0x50, 64, 100, 0 },
        { 0x55, 48, 100, 0x55 },
        { 0x83, 45, 100, 0 },
        { 0x93, 51, 100, 0 },
        { 0xC3, 48, 51, 0 },
        { 0xCF, 48, 255, 0 },
        { 0xA3, 48, 100, 0xA3 },
    };
    for (const Case &c : cases) {
        XmModuleSpec song = OneInstrument();
        song.Cell(0, 0, 0) = { C4, 1, c.v, 0, 0 };
        ASSERT_TRUE(Start(song));
        Ticks(1);
        EXPECT_EQ(Channel(0).volume, c.volume) << std::hex << int(c.v);
        EXPECT_EQ(Channel(0).pan, c.pan) << std::hex << int(c.v);
        EXPECT_EQ(Channel(0).volumeCommand, c.command) << std::hex << int(c.v);
        // Slot 0 is detached before the next case's Start attaches a new module to it.
        mixer.Detach(0);
    }
}

TEST_F(XmEffects, ToneportamentoToTheSameNoteEndsOnTheFirstTick)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
    // Row 1 names the note already playing, so the portamento has no distance to travel and its
    // effect is cleared after the row tick. Its speed 0x10, 64 a tick, stays for row 2's 300.
    song.Cell(0, 1, 0) = { C4, 0, 0, 0x03, 0x10 };
    song.Cell(0, 2, 0) = { E4, 0, 0, 0x03, 0x00 }; // 4 semitones at 64 a tick: 4 ticks
    ASSERT_TRUE(Start(song));
    // Seven ticks cover row 0 and row 1's row tick, where the effect is still 3.
    Ticks(7);
    EXPECT_EQ(Channel(0).effect, 0x03);
    Ticks(1);
    EXPECT_EQ(Channel(0).effect, 255);
    EXPECT_EQ(Channel(0).period, 7680 - 64 * 48);
    Ticks(5);
    std::vector<int32_t> periods;
    for (int i = 0; i < 5; ++i) {
        Ticks(1);
        periods.push_back(Channel(0).period);
    }
    const int32_t c4 = 7680 - 64 * 48;
    // After 13 ticks, each further tick moves the period 64 nearer E4. It stops at E4's period c4
    // - 256 = 4352 instead of passing it.
    EXPECT_EQ(periods, (std::vector<int32_t> { c4 - 64, c4 - 128, c4 - 192, c4 - 256, c4 - 256 }));
}

TEST_F(XmEffects, ArpeggioGoesOnFromWhereTheLastRowStopped)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { C4, 1, 0, 0x00, 0x37 };
    song.Cell(0, 1, 0) = { 0, 0, 0, 0x00, 0x37 };
    ASSERT_TRUE(Start(song));
    auto semitones = [&](int ticks) {
        std::vector<int> steps;
        for (int i = 0; i < ticks; ++i) {
            Ticks(1);
            // Converts the period's distance below C4 into semitones, 64 period units each.
            steps.push_back((7680 - 64 * 48 - Channel(0).period) / 64);
        }
        return steps;
    };
    EXPECT_EQ(semitones(6), (std::vector<int> { 0, 3, 7, 0, 3, 7 }));
    // Step 2 was the last: the next row starts on the note's own period and goes on with +0.
    EXPECT_EQ(semitones(6), (std::vector<int> { 0, 0, 3, 7, 0, 3 }));
    Ticks(1);
    EXPECT_EQ(Channel(0).period, 7680 - 64 * 48); // back on the note at the next row
}

TEST_F(XmEffects, PortamentoLimits)
{
    struct Case {
        bool linear;
        XmCell cell;
        int32_t start, expected;
    };
    // With linear periods, 1xx and 2xx move 4 × 0x10 = 64 a tick, so the second case gives 100 -
    // 64 = 36. E13 moves 4 × 3 = 12 once, and X13 and X25 move 3 and 5 once.
    const Case cases[] = {
        { true, { 0, 0, 0, 0x01, 0x10 }, 8000, 7743 }, // the upper bound though the period falls
        { true, { 0, 0, 0, 0x01, 0x10 }, 100, 36 }, // the mixer applies the lower one
        { true, { 0, 0, 0, 0x02, 0x10 }, -100, 64 },
        { false, { 0, 0, 0, 0x01, 0x10 }, 30000, 29024 },
        { false, { 0, 0, 0, 0x02, 0x10 }, -100, 28 },
        { true, { 0, 0, 0, 0x0E, 0x11 }, 7800, 7744 }, // E1x: 7744, not 7743
        { true, { 0, 0, 0, 0x0E, 0x21 }, 10, 65 }, // E2x: 65, not 64
        { true, { 0, 0, 0, 0x0E, 0x13 }, 4000, 4000 - 12 },
        { true, { 0, 0, 0, 0x21, 0x13 }, 4000, 4000 - 3 }, // X1y: extra fine
        { true, { 0, 0, 0, 0x21, 0x25 }, 4000, 4000 + 5 },
    };
    for (const Case &c : cases) {
        XmModuleSpec song = OneInstrument();
        song.linear = c.linear;
        song.speed = 2;
        song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
        song.Cell(0, 1, 0) = c.cell;
        ASSERT_TRUE(Start(song));
        // At speed 2 these two ticks are all of row 0.
        Ticks(2);
        // The period is overwritten after row 0, so row 1's slide starts from `start`, next to one
        // of the limits.
        Channel(0).period = c.start;
        Ticks(2); // the row and one tick after it
        EXPECT_EQ(Channel(0).period, c.expected) << int(c.cell.effect) << " " << std::hex << int(c.cell.param);
        mixer.Detach(0);
    }
}

TEST_F(XmEffects, JumpAndBreakOnOneRowAndBreakToRow32)
{
    XmModuleSpec song = OneInstrument(2, 64);
    // Pattern 0 has 64 rows. Positions 1 and 2 both play pattern 1.
    song.orders = { 0, 1, 1 };
    song.patterns.resize(2);
    song.patterns[1].rows = 64;
    song.patterns[1].storeEmptyAsNoData = false;
    song.Cell(0, 0, 0) = { 0, 0, 0, 0x0B, 2 };
    song.Cell(0, 0, 1) = { 0, 0, 0, 0x0D, 0x10 };
    song.Cell(1, 0, 0) = { 0, 0, 0, 0x0D, 0x32 }; // D32: row 32 of the next position
    ASSERT_TRUE(Start(song));
    using P = std::pair<uint32_t, uint32_t>;
    // B02 and D10 on the same row lead to position 2 at row 0. D32 on the last position wraps to
    // position 0 and reads its parameter as row 32.
    EXPECT_EQ(RowsPlayed(3), (std::vector<P> { { 0, 0 }, { 2, 0 }, { 0, 32 } }));
}

TEST_F(XmEffects, PatternLoopPlaysTheSectionThreeTimesAndTheNextPatternStartsAtItsRow)
{
    XmModuleSpec song = OneInstrument(2, 12);
    song.orders = { 0, 1 };
    song.patterns.resize(2);
    song.patterns[1].rows = 12;
    // Per-tick actions run on sounding channels: the loop's channel plays a note.
    song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
    // E60 marks row 4 as the loop start, and E62 at row 8 sends play back to it twice, so rows 4
    // to 8 play three times.
    song.Cell(0, 4, 0) = { 0, 0, 0, 0x0E, 0x60 };
    song.Cell(0, 8, 0) = { 0, 0, 0, 0x0E, 0x62 };
    ASSERT_TRUE(Start(song));
    std::vector<uint32_t> rows;
    for (const auto &[position, row] : RowsPlayed(28))
        rows.push_back(position * 100 + row);
    const std::vector<uint32_t> expected { 0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 5, 6, 7, 8, 4, 5, 6, 7, 8, 9, 10, 11, 104, 105,
        106, 107, 108, 109 };
    // After the loop, position 1 starts at row 4, the loop's row, and not at row 0.
    EXPECT_EQ(rows, expected);
}

TEST_F(XmEffects, NoteCutDelayAndRetrigger)
{
    XmModuleSpec song = OneInstrument(3);
    // EC3 cuts channel 0's volume on tick 3, ED2 holds channel 1's note until tick 2, and E92
    // restarts channel 2's sample on tick 2.
    song.Cell(0, 0, 0) = { C4, 1, 0, 0x0E, 0xC3 };
    song.Cell(0, 0, 1) = { C4, 1, 0, 0x0E, 0xD2 };
    song.Cell(0, 0, 2) = { C4, 1, 0, 0x0E, 0x92 };
    ASSERT_TRUE(Start(song));
    std::vector<int> volumes, held, positions;
    for (int tick = 0; tick < 6; ++tick) {
        Ticks(1);
        volumes.push_back(Channel(0).volume);
        held.push_back((Channel(1).flags & VOICE_HELD) ? 1 : 0);
        // Each tick begins with the position at 100, so a 0 shows the sample restarted on that
        // tick.
        positions.push_back(int(Channel(2).posInt));
        Channel(2).posInt = 100; // as if mixed
    }
    EXPECT_EQ(volumes, (std::vector<int> { 48, 48, 48, 0, 0, 0 }));
    EXPECT_EQ(held, (std::vector<int> { 1, 1, 0, 0, 0, 0 }));
    EXPECT_EQ(positions, (std::vector<int> { 0, 100, 0, 100, 100, 100 }));
}

TEST_F(XmEffects, PatternDelaySpeedAndTempo)
{
    XmModuleSpec song = OneInstrument(2, 8);
    song.Cell(0, 0, 0) = { 0, 0, 0, 0x0E, 0xE1 }; // the row lasts 12 ticks
    song.Cell(0, 1, 0) = { 0, 0, 0, 0x0F, 0x1F }; // speed 31 from this row on
    song.Cell(0, 1, 1) = { 0, 0, 0, 0x0F, 0x20 }; // tempo 32
    song.Cell(0, 2, 0) = { 0, 0, 0, 0x0F, 0x00 }; // speed 0: the song holds here
    ASSERT_TRUE(Start(song));
    // Twelve ticks play row 0 with its delay. module.row holds the next row to read, here 1.
    Ticks(12);
    EXPECT_EQ(module.row, 1u);
    Ticks(1);
    EXPECT_EQ(module.row, 2u);
    EXPECT_EQ(module.speed, 31u);
    EXPECT_EQ(module.bpm, 32u);
    // 44100 × 5 / 32 = 6890 (rounded down), halved to 3445 and doubled back to 6890. tickSamples
    // stays even, twice the 3445 frames of one tick.
    EXPECT_EQ(module.tickSamples, 2u * (((44100u * 5) / 32) >> 1));
    // At speed 31, row 1 takes 31 ticks: its row tick above and 30 here. The next tick reads row
    // 2, whose F00 sets speed 0.
    Ticks(30);
    EXPECT_EQ(module.row, 2u);
    Ticks(1);
    EXPECT_EQ(module.row, 3u);
    EXPECT_EQ(module.speed, 0u);
    // With speed 0 no further row is read, however many ticks run.
    Ticks(1000);
    EXPECT_EQ(module.row, 3u);
}

TEST_F(XmEffects, GlobalVolumeAndItsSlideLimits)
{
    for (const auto &[slide, expected] : { std::pair { 0x10, 0 }, std::pair { 0x01, 64 } }) {
        XmModuleSpec song = OneInstrument();
        song.Cell(0, 0, 0) = { 0, 0, 0, kXmEffectGlobalVolume, 0x80 };
        song.Cell(0, 1, 0) = { 0, 0, 0, kXmEffectGlobalSlide, uint8_t(slide) };
        ASSERT_TRUE(Start(song));
        Ticks(1);
        // The 0x80 parameter is taken as 128 on the row tick, before any slide.
        EXPECT_EQ(module.globalVolume.load(), 128u);
        // Seven more ticks finish row 0 and run row 1's row tick plus one tick after it.
        Ticks(7);
        EXPECT_EQ(module.globalVolume.load(), uint32_t(expected)) << slide;
        mixer.Detach(0);
    }
}

TEST_F(XmEffects, SampleOffsetBeyondTheSampleStopsTheChannel)
{
    XmModuleSpec song = OneInstrument(3);
    song.instruments[0].samples[0].data.resize(1024); // 1024 bytes
    song.instruments[0].samples[0].loopLength = 1024;
    song.Cell(0, 0, 0) = { C4, 1, 0, 0x09, 0x03 };
    song.Cell(0, 0, 1) = { C4, 1, 0, 0x09, 0x04 };
    song.Cell(0, 0, 2) = { C4, 1, 0, 0x09, 0x05 };
    ASSERT_TRUE(Start(song));
    Ticks(1);
    // 9xx starts at xx × 256 bytes: 0x03 gives 768 and 0x04 gives 1024, the sample's full length,
    // while 0x05's 1280 lies beyond it.
    EXPECT_EQ(Channel(0).posInt, 768u);
    EXPECT_EQ(Channel(0).flags, VOICE_ACTIVE);
    EXPECT_EQ(Channel(1).flags, VOICE_ACTIVE); // 1024 does not exceed the length
    EXPECT_EQ(Channel(2).flags, 0u);
}

TEST_F(XmEffects, SurroundLastsUntilTheNextNote)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { C4, 1, 0, kXmEffectExtraFine, 0xFA };
    song.Cell(0, 2, 0) = { E4, 0, 0, 0, 0 };
    ASSERT_TRUE(Start(song));
    Ticks(1);
    EXPECT_TRUE(Channel(0).flags & VOICE_SURROUND);
    mixer.MixBlock(); // mixed by the surround routine
    Ticks(5);
    EXPECT_TRUE(Channel(0).flags & VOICE_SURROUND);
    Ticks(6);
    EXPECT_FALSE(Channel(0).flags & VOICE_SURROUND);
}

TEST_F(XmEffects, MultiRetriggerEveryIntervalWithItsVolumeChange)
{
    XmModuleSpec song = OneInstrument();
    song.speed = 8;
    // Volume column 0x30 gives 32 on the row's note, and each retrigger after it adds 2.
    song.Cell(0, 0, 0) = { C4, 1, 0x30, kXmEffectMultiRetrig, 0x3A }; // every 3 ticks, +2
    ASSERT_TRUE(Start(song));
    std::vector<int> restarts, volumes;
    for (int tick = 0; tick < 8; ++tick) {
        // Moving the position to 50 before each tick lets a 0 after it show a restart.
        Channel(0).posInt = 50;
        Ticks(1);
        restarts.push_back(Channel(0).posInt == 0);
        volumes.push_back(Channel(0).volume);
    }
    EXPECT_EQ(restarts, (std::vector<int> { 1, 0, 0, 1, 0, 0, 1, 0 })); // the row's note, then ticks 3 and 6
    EXPECT_EQ(volumes, (std::vector<int> { 32, 32, 32, 34, 34, 34, 36, 36 }));
}

TEST_F(XmEffects, TremorAlternatesMutedPhases)
{
    XmModuleSpec song = OneInstrument();
    song.speed = 9;
    // Speed 9 keeps all nine ticks in row 0: three full on, on, off cycles.
    song.Cell(0, 0, 0) = { C4, 1, 0, kXmEffectTremor, 0x21 }; // 2 ticks on, 1 off
    ASSERT_TRUE(Start(song));
    std::vector<int> muted;
    for (int tick = 0; tick < 9; ++tick) {
        Ticks(1);
        muted.push_back((Channel(0).flags & CHANNEL_MUTED) ? 1 : 0);
    }
    EXPECT_EQ(muted, (std::vector<int> { 0, 0, 1, 0, 0, 1, 0, 0, 1 }));
}

TEST_F(XmEffects, EnvelopePositionInsideAndPastTheEnvelope)
{
    // At tick 5 the value is 48; the envelope update of the same tick moves on to tick 6.
    for (const auto &[tick, expected] : { std::pair { 5, 44 }, std::pair { 30, 0 } }) {
        XmModuleSpec song = OneInstrument();
        // Envelope points (0, 64), (10, 32), (20, 0). Tick 6 lies between the first two: 64 - 32 ×
        // 6 / 10 = 44.8, read as 44.
        song.instruments[0].volumeEnvelope = { { { 0, 64 }, { 10, 32 }, { 20, 0 } }, 0, 0, 0, 1 };
        song.Cell(0, 0, 0) = { C4, 1, 0, kXmEffectEnvelopePosition, uint8_t(tick) };
        ASSERT_TRUE(Start(song));
        Ticks(1);
        EXPECT_EQ(Channel(0).envVolume, expected) << tick;
        Ticks(3);
        // Three ticks later the position is 9: 64 - 32 × 9 / 10 = 35.2, read as 35. Past the last
        // point the value stays 0.
        EXPECT_EQ(Channel(0).envVolume, tick == 5 ? 35 : 0) << tick;
        mixer.Detach(0);
    }
}

TEST_F(XmEffects, KeyOffSetPanVolumeAndControls)
{
    XmModuleSpec song = OneInstrument(2, 4);
    // 8xx sets channel 0's pan to 0x20. Channel 1's Cxx parameter 0x70 is above 64, and the volume
    // is held at 64.
    song.Cell(0, 0, 0) = { C4, 1, 0, 0x08, 0x20 };
    song.Cell(0, 0, 1) = { C4, 1, 0, 0x0C, 0x70 };
    song.Cell(0, 1, 0) = { 0, 0, 0, kXmEffectKeyOff, 0x05 };
    // E42 and E31 set module-wide controls, read back as vibratoControl and the XM_GLISSANDO mode
    // flag.
    song.Cell(0, 1, 1) = { 0, 0, 0, 0x0E, 0x42 };
    song.Cell(0, 2, 1) = { 0, 0, 0, 0x0E, 0x31 };
    ASSERT_TRUE(Start(song));
    Ticks(1);
    EXPECT_EQ(Channel(0).pan, 0x20);
    EXPECT_EQ(Channel(1).volume, 64);
    Ticks(6);
    EXPECT_TRUE(Channel(0).flags & CHANNEL_RELEASED); // at once whatever the parameter
    EXPECT_EQ(module.vibratoControl, 1); // square
    Ticks(6);
    EXPECT_TRUE(module.modeFlags & XM_GLISSANDO);
}

} // namespace
} // namespace tarn
