// music.cpp -- the theme: an intro, a groove, two verses, two choruses and a bridge in A minor
#include "tools/assetgen/music.h"

#include "tools/assetgen/instruments.h"

#include <algorithm>

namespace tarn::assetgen {

namespace {

// Channels, one role each.
enum Channel : uint16_t { kKickCh, kSnareCh, kHatCh, kBassCh, kLeadCh, kPadLowCh, kPadHighCh, kPluckCh, kChannels };

// Effect types as XM numbers them.
enum Effect : uint8_t {
    kArpeggio = 0x0,
    kPortaDown = 0x2,
    kTonePorta = 0x3,
    kVibrato = 0x4,
    kVolumeSlide = 0xA,
    kPatternBreak = 0xD,
    kSpeedTempo = 0xF,
    kGlobalVolume = 0x10,
};

constexpr int kRows = 64;
constexpr int kBar = 16; // rows: four beats of four rows

// Pitch names: semitones above C.
enum Pitch { C = 0, Cs = 1, D = 2, E = 4, F = 5, G = 7, Gs = 8, A = 9, Bb = 10, B = 11 };

struct Chord {
    int root; // pitch
    bool minor;
};

// A melody note: row, octave and pitch (octave 0 for a key off), and an optional effect.
struct Note {
    int row;
    int octave;
    int pitch;
    uint8_t effect = 0, param = 0;
};

class Composer {
public:
    Composer()
    {
        song.name = "Tarnholme theme";
        song.channels = kChannels;
        song.speed = 6;
        song.bpm = 125;
        song.instruments = SynthesiseInstruments();
    }

    XmCell &At(int pattern, int row, Channel channel)
    {
        return song.Cell(static_cast<size_t>(pattern), static_cast<uint16_t>(row), channel);
    }
    void Put(int pattern, int row, Channel channel, uint8_t note, uint8_t instrument, uint8_t volume = 0)
    {
        XmCell &cell = At(pattern, row, channel);
        cell.note = note;
        cell.instrument = instrument;
        cell.volume = Lifted(volume);
    }
    // A set-volume column (0x10 + 0..64) half as loud again, at most 64: the softer notes keep
    // their place under the accents, which are at full volume already.
    static uint8_t Lifted(uint8_t volume)
    {
        if (volume < 0x10 || volume > 0x50)
            return volume;
        return static_cast<uint8_t>(0x10 + std::min(64, (volume - 0x10) * 3 / 2));
    }
    void Fx(int pattern, int row, Channel channel, uint8_t effect, uint8_t param)
    {
        XmCell &cell = At(pattern, row, channel);
        cell.effect = effect;
        cell.param = param;
    }

    // Kick, snare and hats for `bars` bars from `firstBar`; `busy` adds the off-beat kicks.
    void Drums(int pattern, int firstBar, int bars, bool busy)
    {
        for (int bar = firstBar; bar < firstBar + bars; ++bar) {
            const int r = bar * kBar;
            for (int step : { 0, 6, 8 })
                Put(pattern, r + step, kKickCh, XmNote(4, C), kKick);
            if (busy)
                Put(pattern, r + 11, kKickCh, XmNote(4, C), kKick, 0x30);
            Put(pattern, r + 4, kSnareCh, XmNote(4, C), kSnare);
            Put(pattern, r + 12, kSnareCh, XmNote(4, C), kSnare);
            for (int step = 0; step < kBar; step += 2)
                Put(pattern, r + step, kHatCh, XmNote(4, C), kHat, step % 4 == 0 ? 0x40 : 0x28);
        }
    }

    // A snare roll over the last bar, louder row by row: the way into the next section.
    void Fill(int pattern)
    {
        for (int row = kRows - kBar; row < kRows; ++row)
            if (row % 2 == 0 || row >= kRows - 6)
                Put(pattern, row, kSnareCh, XmNote(4, C), kSnare, static_cast<uint8_t>(0x18 + (row - 48) * 2));
    }

    // The bass walks each chord's root: root, root, octave, root, fifth.
    void Bass(int pattern, const Chord (&chords)[4])
    {
        for (int bar = 0; bar < 4; ++bar) {
            const int r = bar * kBar, root = chords[bar].root;
            Put(pattern, r + 0, kBassCh, XmNote(2, root), kBass);
            Put(pattern, r + 3, kBassCh, XmNote(2, root), kBass, 0x30);
            Put(pattern, r + 6, kBassCh, XmNote(3, root), kBass);
            Put(pattern, r + 8, kBassCh, XmNote(2, root), kBass);
            Put(pattern, r + 11, kBassCh, XmNote(2, root), kBass, 0x30);
            Put(pattern, r + 14, kBassCh, XmNote(2, (root + 7) % 12) + (root + 7 >= 12 ? 12 : 0), kBass);
        }
    }

    // Third and fifth of each chord held on the two pad channels.
    void Pad(int pattern, const Chord (&chords)[4], uint8_t volume = 0)
    {
        for (int bar = 0; bar < 4; ++bar) {
            const Chord &c = chords[bar];
            const int third = c.root + (c.minor ? 3 : 4), fifth = c.root + 7;
            Put(pattern, bar * kBar, kPadLowCh, XmNote(4 + third / 12, third % 12), kPad, volume);
            Put(pattern, bar * kBar, kPadHighCh, XmNote(4 + fifth / 12, fifth % 12), kPad, volume);
        }
    }

    // Short plucked notes on the root, broken into the chord by the arpeggio effect.
    void Arpeggios(int pattern, const Chord (&chords)[4], int every)
    {
        for (int row = 0; row < kRows; row += every) {
            const Chord &c = chords[row / kBar];
            Put(pattern, row, kPluckCh, XmNote(5, c.root), kPluck, row % 4 == 0 ? 0 : 0x28);
            Fx(pattern, row, kPluckCh, kArpeggio, c.minor ? 0x37 : 0x47);
        }
    }

    void Melody(int pattern, std::initializer_list<Note> notes)
    {
        for (const Note &n : notes) {
            XmCell &cell = At(pattern, n.row, kLeadCh);
            if (n.octave == 0) {
                cell.note = kXmKeyOff;
            } else if (n.octave > 0) {
                cell.note = XmNote(n.octave, n.pitch);
                // a tone portamento slides the playing note to the new one: no new attack
                cell.instrument = n.effect == kTonePorta ? 0 : kLead;
            }
            cell.effect = n.effect;
            cell.param = n.param;
        }
    }

    XmModuleSpec song;
};

// clang-format off
constexpr Chord kVerse[4]     = { { A, true }, { F, false }, { G, false }, { E, true } };
constexpr Chord kIntro[4]     = { { A, true }, { F, false }, { G, false }, { E, false } };
constexpr Chord kChorus1[4]   = { { F, false }, { G, false }, { A, true }, { A, true } };
constexpr Chord kChorus2[4]   = { { D, true }, { E, true }, { F, false }, { G, false } };
constexpr Chord kBridge[4]    = { { D, true }, { D, true }, { E, false }, { E, false } };
// clang-format on

enum PatternNumber { kIntroPattern, kGroove, kVerse1, kVerse2, kChorusA, kChorusB, kBridgePattern };

void Intro(Composer &c)
{
    const int p = kIntroPattern;
    // The header's speed and tempo, set again here so the song restarts the same wherever it is
    // played from.
    c.Fx(p, 0, kKickCh, kSpeedTempo, 6);
    c.Fx(p, 0, kSnareCh, kSpeedTempo, 125);
    // The song asks for the whole of the player's range: the game sets half of it before the song
    // starts, which left the theme peaking near -17 dBFS.
    c.Fx(p, 0, kBassCh, kGlobalVolume, 0x40);
    c.Pad(p, kIntro, 0x18);
    for (int bar = 0; bar < 4; ++bar) {
        c.Fx(p, bar * kBar, kPadLowCh, kVolumeSlide, 0x10); // swell in
        c.Fx(p, bar * kBar, kPadHighCh, kVolumeSlide, 0x10);
        c.Put(p, bar * kBar, kKickCh, XmNote(4, C), kKick);
        c.Put(p, bar * kBar, kBassCh, XmNote(2, kIntro[bar].root), kBass);
        c.Put(p, bar * kBar + 12, kBassCh, kXmKeyOff, 0);
    }
    c.Arpeggios(p, kIntro, 4);
    c.Fill(p);
}

void Groove(Composer &c)
{
    const int p = kGroove;
    c.Drums(p, 0, 4, true);
    c.Bass(p, kVerse);
    c.Pad(p, kVerse);
    c.Arpeggios(p, kVerse, 2);
    c.Fill(p);
}

void Verses(Composer &c)
{
    for (int p : { kVerse1, kVerse2 }) {
        c.Drums(p, 0, 4, p == kVerse2);
        c.Bass(p, kVerse);
        c.Pad(p, kVerse, 0x20);
    }
    c.Melody(kVerse1,
        {
            { 0, 5, E },
            { 6, 5, D },
            { 8, 5, C },
            { 12, 5, D },
            { 16, 5, C },
            { 22, 4, A },
            { 24, 5, C },
            { 28, 5, F },
            { 32, 5, D },
            { 36, -1, 0, kVibrato, 0x44 },
            { 40, 4, B },
            { 44, 5, D },
            { 48, 4, B },
            { 52, 5, E, kTonePorta, 0x20 },
            { 56, -1, 0, kVibrato, 0x54 },
            { 62, 0, 0 },
        });
    c.Melody(kVerse2,
        {
            { 0, 5, A },
            { 4, 5, G },
            { 6, 5, E },
            { 8, 5, C },
            { 12, 5, E },
            { 16, 5, F },
            { 22, 5, E },
            { 24, 5, C },
            { 28, 4, A },
            { 32, 4, B },
            { 36, 5, D },
            { 40, 5, G },
            { 44, 5, F },
            { 48, 5, E },
            { 50, -1, 0, kVibrato, 0x43 },
            { 56, 4, A, kTonePorta, 0x08 },
            { 60, -1, 0, kVolumeSlide, 0x04 },
        });
    c.Arpeggios(kVerse2, kVerse, 4);
}

void Choruses(Composer &c)
{
    c.Drums(kChorusA, 0, 4, true);
    c.Bass(kChorusA, kChorus1);
    c.Pad(kChorusA, kChorus1);
    c.Arpeggios(kChorusA, kChorus1, 2);
    c.Melody(kChorusA,
        {
            { 0, 5, A },
            { 8, 6, C },
            { 12, 5, A },
            { 16, 5, B },
            { 24, 6, D },
            { 28, 5, B },
            { 32, 6, C },
            { 40, -1, 0, kVibrato, 0x46 },
            { 44, 5, B },
            { 46, 5, A },
            { 48, 5, E },
            { 52, -1, 0, kVibrato, 0x34 },
            { 58, -1, 0, kVolumeSlide, 0x08 },
            { 62, 0, 0 },
        });
    c.Drums(kChorusB, 0, 3, true);
    c.Bass(kChorusB, kChorus2);
    c.Pad(kChorusB, kChorus2);
    c.Arpeggios(kChorusB, kChorus2, 2);
    c.Fill(kChorusB);
    c.Melody(kChorusB,
        {
            { 0, 5, F },
            { 4, 5, E },
            { 6, 5, D },
            { 8, 5, A },
            { 16, 5, G },
            { 20, 5, F },
            { 22, 5, E },
            { 24, 5, B },
            { 32, 6, C },
            { 36, 5, A },
            { 40, 5, F },
            { 44, 5, A },
            { 48, 5, B },
            { 52, 6, D },
            { 56, 6, G, kTonePorta, 0x30 },
            { 60, -1, 0, kVolumeSlide, 0x0F },
        });
}

// Half-time drums, gliding bass and long lead notes; it is cut after three bars by a pattern
// break, which leads back into the verse.
void Bridge(Composer &c)
{
    const int p = kBridgePattern;
    for (int bar = 0; bar < 3; ++bar) {
        c.Put(p, bar * kBar, kKickCh, XmNote(4, C), kKick);
        c.Put(p, bar * kBar + 8, kSnareCh, XmNote(4, C), kSnare);
        for (int step = 0; step < kBar; step += 4)
            c.Put(p, bar * kBar + step, kHatCh, XmNote(4, C), kHat, 0x20);
        c.Put(p, bar * kBar, kBassCh, XmNote(2, kBridge[bar].root), kBass);
        c.Put(p, bar * kBar + 8, kBassCh, XmNote(2, kBridge[bar].root + 7), 0);
        c.Fx(p, bar * kBar + 8, kBassCh, kTonePorta, 0x18);
    }
    c.Pad(p, kBridge);
    c.Melody(p,
        {
            { 0, 5, F },
            { 4, -1, 0, kVibrato, 0x36 },
            { 16, 5, E },
            { 20, -1, 0, kVibrato, 0x36 },
            { 32, 5, Gs },
            { 36, -1, 0, kVibrato, 0x48 },
            { 40, -1, 0, kPortaDown, 0x02 },
        });
    for (int row = 40; row < 47; ++row)
        c.Put(p, row, kSnareCh, XmNote(4, C), kSnare, static_cast<uint8_t>(0x20 + (row - 40) * 4));
    c.Fx(p, 47, kKickCh, kPatternBreak, 0x00);
}

} // namespace

XmModuleSpec ComposeTheme()
{
    Composer c;
    for (int p = kIntroPattern; p <= kBridgePattern; ++p)
        c.At(p, kRows - 1, kKickCh); // every pattern gets its 64 rows
    Intro(c);
    Groove(c);
    Verses(c);
    Choruses(c);
    Bridge(c);
    c.song.orders = { kIntroPattern, kGroove, kVerse1, kVerse2, kChorusA, kChorusB, kBridgePattern, kVerse1, kVerse2,
        kChorusA, kChorusB, kGroove };
    c.song.restart = 1; // the intro plays once
    return std::move(c.song);
}

} // namespace tarn::assetgen
