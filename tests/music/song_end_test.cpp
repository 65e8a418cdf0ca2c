// song_end_test.cpp -- where a song ends: repeated rows, rounds, restart positions, pattern loops,
// jumps, speed 0 and tempo changes, counted in output frames
#include "engine/music/song_end.h"
#include "xm_fixture.h"

namespace tarn {
namespace {

// At speed 6 and 125 BPM a tick is 882 frames at 44100 Hz.
constexpr uint64_t kRowFrames = 6 * 882;

struct SongEnd : XmFixture {
    // `patterns` empty patterns of 16 rows played in the order `orders`.
    static XmModuleSpec Song(std::vector<uint8_t> orders, uint8_t patterns)
    {
        XmModuleSpec song = OneInstrument(2, 16);
        song.orders = std::move(orders);
        song.patterns.resize(patterns);
        for (auto &p : song.patterns) {
            p.rows = 16;
            p.storeEmptyAsNoData = false;
        }
        return song;
    }
};

TEST_F(SongEnd, EachSongEndsWhereItsRowsSay)
{
    struct Case {
        const char *what;
        XmModuleSpec song;
        uint32_t rounds;
        uint64_t frames;
        SongEndKind end;
    };
    std::vector<Case> cases;
    cases.push_back({ "one pattern", Song({ 0 }, 1), 1, 16 * kRowFrames, SongEndKind::Repeat });
    cases.push_back({ "three rounds of it", Song({ 0 }, 1), 3, 48 * kRowFrames, SongEndKind::Repeat });
    {
        // The second round starts at the restart position: only pattern 1 again.
        XmModuleSpec song = Song({ 0, 1 }, 2);
        song.restart = 1;
        cases.push_back({ "restart at 1, two rounds", song, 2, 48 * kRowFrames, SongEndKind::Repeat });
    }
    {
        XmModuleSpec song = Song({ 0 }, 1);
        song.Cell(0, 4, 1) = { 0, 0, 0, 0x0F, 0 }; // speed 0 on row 4
        cases.push_back({ "speed 0 stops on its row", song, 2, 4 * kRowFrames, SongEndKind::Stop });
    }
    {
        XmModuleSpec song = Song({ 0 }, 1);
        song.Cell(0, 0, 1) = { 0, 0, 0, 0x0F, 250 }; // 250 BPM from the first row's first tick
        cases.push_back({ "tempo set on row 0", song, 1, 16 * 6 * 441, SongEndKind::Repeat });
    }
    {
        XmModuleSpec song = Song({ 0 }, 1);
        // Rows 2..5 twice more; the loop runs on a sounding channel.
        song.Cell(0, 0, 1) = { XmNote(4, 0), 1, 0, 0, 0 };
        song.Cell(0, 2, 1) = { 0, 0, 0, 0x0E, 0x60 };
        song.Cell(0, 5, 1) = { 0, 0, 0, 0x0E, 0x62 };
        cases.push_back({ "a pattern loop is no repeat", song, 1, 24 * kRowFrames, SongEndKind::Repeat });
    }
    {
        XmModuleSpec song = Song({ 0, 1 }, 2);
        song.Cell(1, 0, 1) = { 0, 0, 0, 0x0B, 0 }; // back to the start after one row of pattern 1
        cases.push_back({ "a jump back", song, 1, 17 * kRowFrames, SongEndKind::Repeat });
    }
    for (const Case &c : cases) {
        XmFree(module);
        ASSERT_TRUE(Load(c.song)) << c.what;
        const SongLength length = PlayToEnd(mixer, module, c.rounds, 1'000'000);
        EXPECT_EQ(length.frames, c.frames) << c.what;
        EXPECT_EQ(length.end, c.end) << c.what;
        EXPECT_EQ(mixer.Client(0), nullptr) << c.what; // the slot is free again
    }
}

TEST_F(SongEnd, LimitEndsASongThatGoesOnLonger)
{
    ASSERT_TRUE(Load(Song({ 0 }, 1)));
    const SongLength length = PlayToEnd(mixer, module, 1, 10 * kRowFrames);
    EXPECT_EQ(length.frames, 10 * kRowFrames);
    EXPECT_EQ(length.end, SongEndKind::Limit);
}

// The watch inside the mixer, as a render or the live player uses it: the end frame falls inside a
// mixed block, and forgetting the rows played (after a jump by hand) moves the end on.
TEST_F(SongEnd, WatchedModuleInTheMixerEndsAtTheSameFrame)
{
    const std::vector<uint8_t> file = WriteXm(Song({ 0 }, 1));
    for (const bool forget : { false, true }) {
        WatchedModule watched;
        MemorySource source(file.data(), file.size());
        ASSERT_EQ(XmLoad(source, watched), 1);
        ASSERT_EQ(AttachPlayer(mixer, watched), 0);
        uint64_t mixed = 0;
        while (!watched.watch.Ended() && mixed < 100 * kRowFrames) {
            mixer.MixBlock();
            mixed += kBlockBytes / 4;
            if (forget && mixed >= 10 * kRowFrames && mixed < 10 * kRowFrames + kBlockBytes / 4)
                watched.watch.ForgetPlayedRows();
        }
        // Forgotten after row 10 started (block end within row 10): rows 0..10 count afresh, and the
        // first row met again is row 11, a round later.
        EXPECT_EQ(watched.watch.EndFrame(), (forget ? 16 + 11 : 16) * kRowFrames) << forget;
        EXPECT_EQ(watched.watch.End(), SongEndKind::Repeat);
        mixer.Detach(0);
        XmFree(watched);
    }
}

} // namespace
} // namespace tarn
