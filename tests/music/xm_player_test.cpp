// xm_player_test.cpp -- rows and ticks, notes and instruments, envelopes and fade-out, order
// advance and jumps, periods and waveforms
#include "tests/music/xm_fixture.h"

#include <thread>

namespace tarn {
namespace {

using XmPlayer = XmFixture;

constexpr uint8_t C4 = XmNote(4, 0);
constexpr uint8_t E4 = XmNote(4, 4);

TEST_F(XmPlayer, FirstTickReadsRowZeroBeforeAnySampleAndRowsFollowEverySpeedTicks)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
    song.Cell(0, 1, 0) = { E4, 1, 0, 0, 0 };
    ASSERT_TRUE(Start(song));
    // ((44100 × 5) / 125) >> 1 = 882 frames: 1764 output samples in stereo.
    EXPECT_EQ(module.tickSamples, 1764u);
    EXPECT_EQ(mixer.SamplesToTick(0), 0u); // the first tick is due
    // Mixing the first block runs the tick that is already due, then one at each 1764-sample
    // boundary inside the block; the tick at 5292 leaves 220 samples of itself done.
    mixer.MixBlock(); // 5512 samples: ticks at 0, 1764, 3528 and 5292
    EXPECT_EQ(Channel(0).note, C4 - 1);
    // row holds the next row to read: tick 0 read row 0 and left 1.
    EXPECT_EQ(module.row, 1u);
    EXPECT_EQ(module.tickSamples - mixer.SamplesToTick(0), 5512u - 3 * 1764u); // done of the tick
    EXPECT_EQ(module.tickCounter, 2u); // ticks 0..3 of the row have run
    Ticks(2);
    EXPECT_EQ(module.row, 1u);
    EXPECT_EQ(Channel(0).note, C4 - 1);
    // At speed six, ticks 0 to 5 belong to row 0, so the seventh tick overall reads row 1 and
    // moves the note to E4.
    Ticks(1); // tick 6 starts row 1
    EXPECT_EQ(module.row, 2u);
    EXPECT_EQ(Channel(0).note, E4 - 1);
}

// Each channel's effect, parameter and volume command last only for their row: an empty row sets
// effect 255 and zeroes the other two.
TEST_F(XmPlayer, AnEmptyRowClearsEveryChannelsEffect)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { C4, 1, 0x75, 0x0A, 0x01 };
    song.Cell(0, 0, 1) = { C4, 1, 0, 0x04, 0x44 };
    ASSERT_TRUE(Start(song));
    Ticks(1);
    EXPECT_EQ(Channel(0).effect, 0x0A);
    EXPECT_EQ(Channel(0).volumeCommand, 0x75);
    EXPECT_EQ(Channel(1).effect, 0x04);
    // Six more ticks reach row 1, which holds no cell for either channel.
    Ticks(6);
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(Channel(c).effect, 255);
        EXPECT_EQ(Channel(c).param, 0);
        EXPECT_EQ(Channel(c).volumeCommand, 0);
    }
}

TEST_F(XmPlayer, ToneportamentoNoteOnlyMovesTheTarget)
{
    // Tone portamento as effect 3, as effect 5, and as a volume-column command; each must behave
    // the same.
    for (const XmCell porta : { XmCell { E4, 1, 0, 3, 8 }, XmCell { E4, 1, 0, 5, 0 }, XmCell { E4, 1, 0xF2, 0, 0 } }) {
        XmModuleSpec song = OneInstrument();
        song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
        song.Cell(0, 1, 0) = porta;
        ASSERT_TRUE(Start(song));
        Ticks(6);
        // A position set by hand survives only if the row's note does not restart the sample.
        Channel(0).posInt = 500;
        Ticks(1);
        // On the tick that reads the row, the period stays at C4's linear period and only the
        // target moves to E4's, note 52.
        EXPECT_EQ(Channel(0).period, 7680 - 64 * 48);
        EXPECT_EQ(Channel(0).portaTarget, 7680 - 64 * 52);
        EXPECT_EQ(Channel(0).posInt, 500u);
        EXPECT_TRUE(Channel(0).flags & CHANNEL_PORTA);
        // Frees slot 0 so that the next case's Start can attach.
        mixer.Detach(0);
    }
}

TEST_F(XmPlayer, KeyOffWithoutVolumeEnvelopeSilencesOnTheSameTick)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
    song.Cell(0, 1, 0) = { kXmKeyOff, 0, 0, 0, 0 };
    ASSERT_TRUE(Start(song));
    Ticks(6);
    EXPECT_EQ(Channel(0).fadeVolume, 65536u);
    Ticks(1);
    // With no volume envelope, the key off zeroes the fade at once and sets only CHANNEL_RELEASED
    // among the flags.
    EXPECT_EQ(Channel(0).flags, VOICE_ACTIVE | CHANNEL_RELEASED); // nothing else changed
    EXPECT_EQ(Channel(0).fadeVolume, 0u);
}

TEST_F(XmPlayer, SustainHoldsUntilKeyOffThenTheEnvelopeGoesOnAndFades)
{
    XmModuleSpec song = OneInstrument(2, 32);
    song.instruments[0].volumeEnvelope = { { { 0, 64 }, { 4, 32 }, { 8, 0 } }, 1, 0, 0, 3 };
    song.instruments[0].fadeout = 1000;
    song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
    song.Cell(0, 4, 0) = { kXmKeyOff, 0, 0, 0, 0 };
    ASSERT_TRUE(Start(song));
    Ticks(1);
    EXPECT_EQ(Channel(0).envVolume, 64);
    // Two ticks into the first segment: 64 + (32 − 64) × 2/4 = 48.
    Ticks(2); // tick 2: halfway to point 1
    EXPECT_EQ(Channel(0).envVolume, 48);
    // Ticks 3 to 23 reach point 1 and stay there while the key is held.
    Ticks(21);
    EXPECT_EQ(Channel(0).envVolume, 32); // held at point 1
    EXPECT_EQ(Channel(0).fadeVolume, 65536u);
    Ticks(1); // tick 24 reads row 4's key off
    EXPECT_TRUE(Channel(0).flags & CHANNEL_RELEASED);
    // A fadeout of 1000 takes 2000 off per tick, starting on the key-off tick itself.
    EXPECT_EQ(Channel(0).fadeVolume, 65536u - 2000u);
    Ticks(1);
    // The envelope moves on from 4 to 5, between (4, 32) and (8, 0): 32 − 32 × 1/4 = 24.
    EXPECT_EQ(Channel(0).envVolume, 24); // on toward point 2
    Ticks(10);
    EXPECT_EQ(Channel(0).envVolume, 0);
    // Past the last point its value 0 holds, while the fade has now run for 12 ticks.
    EXPECT_EQ(Channel(0).fadeVolume, 65536u - 12 * 2000u);
}

TEST_F(XmPlayer, InstrumentWithoutNoteResetsFromTheChannelsOwnSample)
{
    XmModuleSpec song = OneInstrument();
    XmInstrumentSpec other = song.instruments[0];
    other.samples[0].volume = 10;
    song.instruments.push_back(other);
    song.Cell(0, 0, 0) = { C4, 1, 0x20, 0, 0 }; // volume 16
    song.Cell(0, 1, 0) = { 0, 2, 0, 0, 0 }; // names instrument 2 (volume 10)
    ASSERT_TRUE(Start(song));
    Ticks(1);
    EXPECT_EQ(Channel(0).volume, 16);
    Channel(0).flags |= CHANNEL_RELEASED;
    Channel(0).fadeVolume = 100;
    Ticks(6);
    // 48 is the default volume of the sample already playing, not the 10 of instrument 2's sample.
    EXPECT_EQ(Channel(0).volume, 48); // the playing sample's volume
    EXPECT_EQ(Channel(0).instrument, module.instruments[0].get());
    EXPECT_EQ(Channel(0).fadeVolume, 65536u);
    EXPECT_FALSE(Channel(0).flags & CHANNEL_RELEASED);
}

TEST_F(XmPlayer, NotesThatReachNoSampleStopTheChannel)
{
    XmModuleSpec song = OneInstrument();
    song.instruments[0].sampleMap[51] = 3; // a sample the instrument does not have
    song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
    song.Cell(0, 1, 0) = { C4, 9, 0, 0, 0 }; // no instrument 9
    song.Cell(0, 2, 0) = { C4, 1, 0, 0, 0 };
    // The map is indexed by the note less one, so this note reads entry 51.
    song.Cell(0, 3, 0) = { XmNote(4, 3), 1, 0, 0, 0 }; // map entry 51 names sample 3
    ASSERT_TRUE(Start(song));
    Ticks(1);
    EXPECT_EQ(Channel(0).flags, VOICE_ACTIVE);
    Ticks(6);
    EXPECT_EQ(Channel(0).flags, 0u);
    EXPECT_EQ(Channel(0).instrument, nullptr);
    Ticks(6);
    EXPECT_EQ(Channel(0).flags, VOICE_ACTIVE);
    Ticks(6);
    EXPECT_EQ(Channel(0).flags, 0u);
    EXPECT_EQ(Channel(0).sample, nullptr);
    // The channel's sample is null here, and the block must mix without touching it.
    mixer.MixBlock(); // nothing to mix, nothing read
}

TEST_F(XmPlayer, NoteByteZeroInAnUnpackedCellIsNoNote)
{
    XmModuleSpec song = OneInstrument();
    song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
    ASSERT_TRUE(Load(song));
    // Row 1 of channel 0 as the file stores an unpacked cell with note byte 0.
    std::vector<uint8_t> file = bytes;
    // The pattern header starts at byte 336 and is nine bytes long; bytes 7 and 8 hold the packed
    // data size, low byte first.
    const size_t packed = 336 + 9;
    const size_t at = packed + 4; // after 0x83 49 1 and channel 1's 0x80
    ASSERT_EQ(file[at], 0x80);
    const uint8_t cell[5] = { 0, 1, 0x30, 0, 0 };
    // One byte of empty cell is replaced by five raw bytes, so the size grows by 4.
    file.erase(file.begin() + long(at));
    file.insert(file.begin() + long(at), cell, cell + 5);
    const uint16_t size = static_cast<uint16_t>(file[336 + 7] + 4);
    file[336 + 7] = static_cast<uint8_t>(size);
    file[336 + 8] = static_cast<uint8_t>(size >> 8);
    MemorySource source(file.data(), file.size());
    ASSERT_EQ(XmLoad(source, module), 1);
    ASSERT_EQ(AttachPlayer(mixer, module), 0);
    Ticks(1);
    Channel(0).posInt = 300;
    Ticks(6);
    EXPECT_EQ(Channel(0).note, C4 - 1);
    // 0x30 in the volume column sets volume 32; the note byte 0 leaves note and position alone.
    EXPECT_EQ(Channel(0).posInt, 300u); // no restart: the cell acts as instrument and volume alone
    EXPECT_EQ(Channel(0).volume, 32);
    EXPECT_EQ(Channel(0).flags, VOICE_ACTIVE);
}

TEST_F(XmPlayer, SongEndContinuesAtRestartAndJumpsBeyondGoThere)
{
    XmModuleSpec song = OneInstrument(2, 2);
    song.orders = { 0, 1, 2 };
    song.restart = 1;
    song.patterns.resize(3);
    for (auto &p : song.patterns) {
        p.rows = 2;
        p.storeEmptyAsNoData = false;
    }
    ASSERT_TRUE(Start(song));
    using P = std::pair<uint32_t, uint32_t>;
    // After order 2 the song goes back to the restart position, order 1.
    EXPECT_EQ(RowsPlayed(8),
        (std::vector<P> { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 2, 0 }, { 2, 1 }, { 1, 0 }, { 1, 1 } }));

    song.Cell(0, 0, 0) = { 0, 0, 0, 0x0B, 7 }; // beyond the song: the restart position
    song.restart = 9; // beyond the song too: the song restarts at 0
    mixer.Detach(0);
    ASSERT_TRUE(Start(song));
    EXPECT_EQ(module.restartPosition, 0u);
    // The jump target and the restart both lie beyond the song, so each row jumps back to order 0,
    // row 0.
    EXPECT_EQ(RowsPlayed(3), (std::vector<P> { { 0, 0 }, { 0, 0 }, { 0, 0 } }));
}

TEST_F(XmPlayer, JumpWinsOverBreakAndBreakRowsBeyondThePatternStartAtZero)
{
    XmModuleSpec song = OneInstrument(2, 8);
    song.orders = { 0, 1, 2, 2 };
    song.patterns.resize(3);
    for (auto &p : song.patterns) {
        p.rows = 8;
        p.storeEmptyAsNoData = false;
    }
    song.patterns[2].rows = 4;
    song.Cell(0, 1, 0) = { 0, 0, 0, 0x0B, 2 };
    song.Cell(0, 1, 1) = { 0, 0, 0, 0x0D, 0x05 };
    song.Cell(2, 1, 0) = { 0, 0, 0, 0x0D, 0x06 }; // row 6 of a 4-row pattern
    song.Cell(1, 0, 0) = { C4, 1, 0, 0, 0 };
    ASSERT_TRUE(Start(song));
    using P = std::pair<uint32_t, uint32_t>;
    // The jump and the break share a row: play goes to order 2 at row 0, not row 5. D06 in a
    // four-row pattern lands on row 0 of order 3.
    EXPECT_EQ(RowsPlayed(5), (std::vector<P> { { 0, 0 }, { 0, 1 }, { 2, 0 }, { 2, 1 }, { 3, 0 } }));
    // 9 in each field shows that the call wrote them.
    uint32_t position = 9, pattern = 9, row = 9;
    ASSERT_TRUE(GetPlayerPosition(module, position, pattern, row));
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(pattern, 2u);
    // As with row above, this is the next row to read after row 0 of order 3.
    EXPECT_EQ(row, 1u);
    EXPECT_FALSE(GetPlayerPosition(XmModule {}, position, pattern, row)); // in no slot
}

TEST_F(XmPlayer, OrdersNamingMissingPatternsPlaySixtyFourEmptyRows)
{
    XmModuleSpec song = OneInstrument(2, 2);
    song.orders = { 7, 0 };
    ASSERT_TRUE(Start(song));
    const auto played = RowsPlayed(66);
    // Order 0 names a pattern that does not exist, and it still plays rows 0 to 63 before order 1
    // starts.
    EXPECT_EQ(played[63], std::make_pair(0u, 63u));
    EXPECT_EQ(played[64], std::make_pair(1u, 0u));
}

TEST_F(XmPlayer, AttachingAndTheVolumeOfASlot)
{
    XmModuleSpec song = OneInstrument();
    ASSERT_TRUE(Start(song));
    EXPECT_EQ(AttachPlayer(mixer, module), -1); // already playing
    // The volume is clamped to 0..64 on either side.
    SetPlayerVolume(module, 99);
    EXPECT_EQ(module.globalVolume.load(), 64u);
    SetPlayerVolume(module, -3);
    EXPECT_EQ(module.globalVolume.load(), 0u);
    XmModule unloaded;
    SetPlayerVolume(unloaded, 32); // in no slot: nothing
    EXPECT_EQ(AttachPlayer(mixer, unloaded), -1);

    std::vector<XmModule> more(8);
    std::vector<uint8_t> file = WriteXm(song);
    // Slot 0 holds module, so the eight loads fill slots 1 to 7 and the last finds none: the mixer
    // has eight slots.
    for (int i = 0; i < 8; ++i) {
        MemorySource source(file.data(), file.size());
        ASSERT_EQ(XmLoad(source, more[i]), 1);
        EXPECT_EQ(AttachPlayer(mixer, more[i]), i < 7 ? i + 1 : -1);
    }
    EXPECT_EQ(more[7].playing, 1); // marked playing though no slot was free
}

// The game thread sets the music volume without the sound mutex while blocks are mixed.
TEST_F(XmPlayer, VolumeIsSetWhileBlocksAreMixed)
{
    XmModuleSpec song = OneInstrument();
    // The global volume slide writes globalVolume on every tick while the other thread stores into
    // it too.
    song.Cell(0, 0, 0) = { C4, 1, 0, kXmEffectGlobalSlide, 0x01 };
    ASSERT_TRUE(Start(song));
    std::thread game([&] {
        for (int i = 0; i < 2000; ++i)
            SetPlayerVolume(module, i % 65);
    });
    for (int block = 0; block < 20; ++block)
        mixer.MixBlock();
    game.join();
    // Whichever write lands last, the value stays within 0..64.
    EXPECT_LE(module.globalVolume.load(), 64u);
}

TEST_F(XmPlayer, NotePeriodsLinearAndAmiga)
{
    XmModule linear;
    linear.modeFlags = XM_LINEAR;
    XmModule amiga;
    struct Case {
        int32_t note, finetune, linear, amiga;
    };
    // Linear periods are 7680 − 64 × note − finetune / 2; Amiga periods scale C-0's 856 × 32 down
    // by octave, so C-4 is 27392 / 16 = 1712.
    const Case cases[] = {
        { 0, -128, 7744, 29024 }, // the top of both ranges
        { 0, 0, 7680, 27392 }, // C-0: 856 × 32
        { 48, 0, 7680 - 3072, 1712 }, // C-4
        { 49, 64, 7680 - 3136 - 32, (785 * 32 >> 4) }, // C#4 half a semitone up: index 12
        { 118, 127, 65, 28 }, // the bottom of both ranges
        { -5, 0, 7680, 27392 }, // notes are clamped to 0..118
        { 130, 127, 65, 28 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NotePeriod(linear, c.note, c.finetune), c.linear) << c.note << " " << c.finetune;
        EXPECT_EQ(NotePeriod(amiga, c.note, c.finetune), c.amiga) << c.note << " " << c.finetune;
    }
}

TEST_F(XmPlayer, Waveforms)
{
    struct Case {
        uint8_t position, type;
        int32_t value;
    };
    // Type 0 follows the sine table, type 1 is a square, and types 2 and 3 are ramps of opposite
    // sign; type 7 gives type 3's value at position 10.
    const Case cases[] = {
        { 32, 0, 181 },
        { 64, 0, 256 },
        { 192, 0, -256 },
        { 255, 0, -6 },
        { 0, 1, 256 },
        { 127, 1, 256 },
        { 128, 1, -256 },
        { 10, 2, -20 },
        { 128, 2, 256 },
        { 10, 3, 20 },
        { 128, 3, -256 },
        { 10, 7, 20 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Waveform(c.position, c.type), c.value) << int(c.position) << " " << int(c.type);
}

TEST_F(XmPlayer, AutoVibratoSweepsIn)
{
    XmModuleSpec song = OneInstrument();
    song.instruments[0].vibratoType = 1; // square: +256 for the first half
    song.instruments[0].vibratoDepth = 8;
    song.instruments[0].vibratoSweep = 4;
    song.instruments[0].vibratoRate = 1;
    song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
    ASSERT_TRUE(Start(song));
    // 256 × 8 >> 8 = 8, scaled by 0/4, 1/4, 2/4, 3/4 while sweeping.
    for (int16_t expected : { 0, 2, 4, 6, 8, 8 }) {
        Ticks(1);
        EXPECT_EQ(Channel(0).autoVibratoOffset, expected);
    }
    // Rate 1 moves the vibrato position one step per tick, six in all.
    EXPECT_EQ(Channel(0).autoVibratoPos, 6);
}

// Envelopes the file gets wrong stay inside their points: no points, ticks that do not rise,
// sustain and loop indexes beyond the count, values beyond 0..64.
TEST_F(XmPlayer, MalformedEnvelopesStayInRange)
{
    // The four cases: no points; ticks that do not rise; loop and sustain indexes past the point
    // count; values far beyond 64.
    const XmEnvelopeSpec envelopes[] = {
        { {}, 0, 0, 0, 7 },
        { { { 0, 64 }, { 0, 0 }, { 0, 32 } }, 0, 0, 0, 1 },
        { { { 0, 64 }, { 10, 0 }, { 5, 32 }, { 3, 16 } }, 9, 7, 12, 7 },
        { { { 0, 0xFFFF }, { 2, 0x7FFF }, { 4, 0x8000 } }, 0, 0, 2, 5 },
    };
    for (const XmEnvelopeSpec &envelope : envelopes) {
        XmModuleSpec song = OneInstrument();
        song.instruments[0].volumeEnvelope = envelope;
        song.instruments[0].panningEnvelope = envelope;
        song.Cell(0, 0, 0) = { C4, 1, 0, 0, 0 };
        ASSERT_TRUE(Start(song));
        for (int tick = 0; tick < 200; ++tick) {
            Ticks(1);
            // The bound is checked after each tick, since a value could pass 64 and come back
            // between checks made further apart.
            ASSERT_LE(Channel(0).envVolume, 64);
            ASSERT_LE(Channel(0).envPan, 64);
        }
        // Frees slot 0 so the next envelope's Start can attach.
        mixer.Detach(0);
    }
}

} // namespace
} // namespace tarn
